// From a page image to its reading.
#include "tools/ocrpage/page_pipeline.h"

#include <cmath>

#include "tools/imageio/binarize.h"
#include "tools/imageio/rotate.h"
#include "tools/ocrpage/reading_font.h"

namespace {

// Sauvola's window against the text: two to three text heights, so that a
// window over a character always holds paper too. Before the layout the
// page's text height is its typical component's height.
uint32_t sauvola_window(int32_t ink_height)
{
    const int32_t w = std::clamp(ink_height * 5 / 2, 15, 301);
    return static_cast<uint32_t>(w | 1);
}

bool read_with_fonts(const Bitmap& page, std::vector<FontUsed>* fonts, const PipelineOptions& options,
                     PageReading* reading, std::vector<SecondPass>* passes, std::string* error)
{
    static PageReading other, scratch;
    passes->clear();
    for (size_t i = 0; i < fonts->size(); ++i) {
        FontUsed& font = (*fonts)[i];
        if (!prepare_reading_font(font.file, options.codes, &font.geometry, error)) return false;
        PageReading* mine = i == 0 ? reading : &other;
        read_page(page, font.geometry, options.read, mine);
        passes->push_back(options.second_pass && !getenv("NO_SP") ? read_again_with_own_cut(page, options.read, font.geometry, mine, &scratch)
                                              : SecondPass{});
        if (i > 0) keep_better_lines(reading, other, static_cast<uint8_t>(i));
    }
    return true;
}

// Characters read well, less those read badly: two bi-level versions of a
// page are compared by it, as noise made ink reads as poorly as ink lost.
int64_t reading_quality(const PageReading& reading)
{
    const ReadingMeasures m = measure_reading(reading);
    return static_cast<int64_t>(m.characters) - 2 * static_cast<int64_t>(m.near);
}

bool has_ink(const Bitmap& page)
{
    for (uint8_t byte : page.bits)
        if (byte != 0) return true;
    return false;
}

}  // namespace

Bitmap level_page(const PageImage& image, int threshold, PageNotes* notes, GreyStats* stats, Greymap* straight)
{
    *notes = PageNotes{};
    notes->grey_source = image.grey_source;
    notes->width = image.grey_source ? image.grey.width : image.bilevel.width;
    notes->height = image.grey_source ? image.grey.height : image.bilevel.height;
    *stats = GreyStats{};
    *straight = Greymap{};
    Bitmap page;
    if (!image.grey_source) {
        page = image.bilevel;
        notes->binarization = "bilevel";
    } else {
        *stats = grey_stats(image.grey);
        notes->threshold = threshold > 0 ? threshold : stats->otsu;
        notes->binarization = threshold > 0 ? "threshold" : "otsu";
        // A page of one grey has nothing to cut: it is paper.
        page = threshold > 0 || stats->contrast ? threshold_grey(image.grey, static_cast<uint8_t>(notes->threshold))
                                                : Bitmap(notes->width, notes->height);
    }
    static PageInk ink;
    notes->skew = estimate_skew(page, &ink);
    if (!notes->skew.found || std::abs(notes->skew.degrees) < kLeastStraightenedDegrees) return page;
    if (image.grey_source) {
        *straight = rotate_grey(image.grey, -notes->skew.degrees);
        if (straight->grey.empty()) return page;
        notes->straightened = true;
        return threshold_grey(*straight, static_cast<uint8_t>(notes->threshold));
    }
    Bitmap turned = rotate_bitmap(page, -notes->skew.degrees);
    if (turned.bits.empty()) return page;
    notes->straightened = true;
    return turned;
}

Bitmap prepared_page(const PageImage& image, int threshold)
{
    PageNotes notes;
    GreyStats stats;
    Greymap straight;
    return level_page(image, threshold, &notes, &stats, &straight);
}

bool read_page_image_with(const PageImage& image, std::vector<FontUsed>* fonts, const PipelineOptions& options,
                          PageReading* reading, PageNotes* notes, std::string* error)
{
    GreyStats stats;
    static Greymap straight;
    Bitmap page = level_page(image, options.threshold, notes, &stats, &straight);
    const Greymap* grey = notes->straightened ? &straight : &image.grey;
    if (!read_with_fonts(page, fonts, options, reading, &notes->second_pass, error)) return false;

    // Under uneven light, or when the global cut reads poorly, the page is
    // cut by its local light too, and the better reading is kept.
    if (image.grey_source && options.threshold <= 0 && stats.contrast && !getenv("NO_SAUVOLA")) {
        const ReadingMeasures m = measure_reading(*reading);
        if (!stats.holds_ink || m.characters == 0 || m.near >= kSecondPassNearShare * m.characters) {
            static PageReading local;
            std::vector<SecondPass> passes;
            const Bitmap cut = sauvola_binarize(*grey, sauvola_window(notes->skew.ink_height > 0 ? notes->skew.ink_height : reading->layout.ink_height));
            if (!read_with_fonts(cut, fonts, options, &local, &passes, error)) return false;
            if (reading_quality(local) > reading_quality(*reading)) {
                std::swap(*reading, local);
                notes->second_pass = passes;
                notes->binarization = "sauvola";
                notes->threshold = -1;
                page = cut;
            }
        }
    }
    notes->ink_without_text = reading->layout.lines.empty() && has_ink(page) &&
                              (!image.grey_source || options.threshold > 0 || stats.contrast);
    return true;
}
