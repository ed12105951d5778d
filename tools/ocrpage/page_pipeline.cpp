// From a page image to its reading.
#include "tools/ocrpage/page_pipeline.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "ocr/ocr.h"
#include "tools/imageio/binarize.h"
#include "tools/imageio/rotate.h"
#include "tools/ocrpage/deblur.h"
#include "tools/ocrpage/document_region.h"
#include "tools/ocrpage/line_faces.h"
#include "tools/ocrpage/reading_font.h"

namespace {

// Sauvola's window against the text: two to three text heights, so that a
// window over a character always holds paper too. Before the layout the
// page's text height is its typical component's height; where the global
// cut showed no text to measure, the method's usual window.
uint32_t sauvola_window(int32_t ink_height)
{
    if (ink_height <= 0) return kSauvolaWindow;
    const int32_t w = std::clamp(ink_height * 5 / 2, 15, 301);
    return static_cast<uint32_t>(w | 1);
}

// The fonts as prepared for reading, kept while one page is read: a page
// cut two or three ways is read with each font as often, and preparing a
// font reads its file and derives its limits again.
struct PreparedFont {
    std::string file;
    std::vector<uint8_t> codes;
    decltype(OcrEngine::font) font;
    FontGeometry geometry;
};

bool prepare_font(FontUsed* font, const PipelineOptions& options, std::vector<PreparedFont>* prepared,
                  std::string* error)
{
    for (const PreparedFont& p : *prepared) {
        if (p.file != font->file || p.codes != options.codes) continue;
        ocr.font = p.font;
        OCR0();
        font->geometry = p.geometry;
        return true;
    }
    if (!prepare_reading_font(font->file, options.codes, &font->geometry, error)) return false;
    prepared->push_back({font->file, options.codes, ocr.font, font->geometry});
    return true;
}

// `found`, when given, holds the page's components as find_components
// found them; the reading with the last font takes them over (they are
// spent), the others copy them.
bool read_with_fonts(const Bitmap& page, std::vector<FontUsed>* fonts, const PipelineOptions& options,
                     std::vector<PreparedFont>* prepared, PageReading* reading, std::vector<SecondPass>* passes,
                     PageInk* found, std::string* error)
{
    constinit static PageReading other, scratch;
    passes->clear();
    for (size_t i = 0; i < fonts->size(); ++i) {
        FontUsed& font = (*fonts)[i];
        if (!prepare_font(&font, options, prepared, error)) return false;
        PageReading* mine = i == 0 ? reading : &other;
        const bool last = i + 1 == fonts->size();
        ReadOptions read = options.read;
        read.ink = found;
        if (found != nullptr && last) {
            // Copied, they would cost their memory again.
            std::swap(*found, mine->layout.ink);
            read.ink = &mine->layout.ink;
        }
        read_page(page, font.geometry, read, mine);
        // The second pass lays the page out again: from the components
        // while they are there to copy.
        ReadOptions again = options.read;
        again.ink = last ? nullptr : found;
        passes->push_back(options.second_pass ? read_again_with_own_cut(page, again, font.geometry, mine, &scratch)
                                              : SecondPass{});
        if (i > 0) keep_better_lines(reading, other, static_cast<uint8_t>(i));
    }
    return true;
}

// Of two readings of one page cut two ways, whether `other` is the better.
// By the share of its characters accepted and not near their limits, less
// the share rejected: noise made ink adds characters, a few of them
// accepted (dots, dashes), and ink lost breaks characters into more. But a
// cut that reads a fifth more characters well, at a share nearly as good,
// found text the other lost (paper taken for ink at the dim side of a
// page), and a cut that finds less than half the characters of the other
// has lost text.
bool better_cut(const PageReading& other, const PageReading& current)
{
    const ReadingMeasures a = measure_reading(other), b = measure_reading(current);
    if (a.characters * 2 < b.characters) return false;
    if (b.characters * 2 < a.characters) return true;
    const auto well = [](const ReadingMeasures& m) {
        return static_cast<double>(m.accepted) - m.near - m.rejected;
    };
    const auto share = [&](const ReadingMeasures& m) { return m.characters == 0 ? -1.0 : well(m) / m.characters; };
    if (well(a) > 1.2 * well(b) && share(a) >= share(b) - 0.1) return true;
    if (well(b) > 1.2 * well(a) && share(b) >= share(a) - 0.1) return false;
    return share(a) > share(b);
}

bool has_ink(const Bitmap& page)
{
    for (uint8_t byte : page.bits)
        if (byte != 0) return true;
    return false;
}

// A page of text is mostly paper. A global cut that made a quarter of it
// ink has taken paper for ink: light falling off across the page, a
// shaded fold.
constexpr double kMostInkOfText = 0.25;

bool mostly_ink(const Bitmap& page)
{
    // Eight bytes a count: without the popcount instruction of later
    // processors each count is a call.
    uint64_t ink = 0;
    size_t i = 0;
    for (; i + 8 <= page.bits.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, page.bits.data() + i, 8);
        ink += static_cast<uint64_t>(std::popcount(word));
    }
    for (; i < page.bits.size(); ++i) ink += static_cast<uint64_t>(std::popcount(page.bits[i]));
    return ink > kMostInkOfText * static_cast<double>(page.width) * page.height;
}

// The ways a grey page is cut: at a global threshold, or by its local light.
struct Cut {
    const char* name;
    int threshold;  // or -1: Sauvola's
};

// Otsu's threshold of the part of the histogram darker than Otsu's own: on
// a page of three greys (ink, a printed picture or pattern, paper) the
// first split can fall between paper and the rest. Only where that part
// itself splits more cleanly than the whole page does: the dark part of a
// blurred page is ink and its soft edges, one grey running into the next,
// and cutting it again only thins the strokes. -1 where it does not.
int darker_otsu(const GreyStats& stats)
{
    std::array<uint64_t, 256> darker{};
    for (int g = 0; g < stats.otsu; ++g) darker[static_cast<size_t>(g)] = stats.histogram[static_cast<size_t>(g)];
    const int t = otsu_threshold(darker);
    if (otsu_separability(darker) <= stats.separability) return -1;
    return t > 0 && t < stats.otsu ? t : -1;
}

// The ink's grey (the darkest tenth of what Otsu's threshold calls ink,
// or the share asked for) and the paper's (the median of what it calls
// paper).
struct InkAndPaper {
    int ink = 0;
    int paper = 255;
};

InkAndPaper ink_and_paper_of(const GreyStats& stats, double ink_share = kInkShare)
{
    const auto share_at = [&](int from, int to, double share) {
        uint64_t all = 0;
        for (int g = from; g < to; ++g) all += stats.histogram[static_cast<size_t>(g)];
        uint64_t seen = 0;
        for (int g = from; g < to; ++g) {
            seen += stats.histogram[static_cast<size_t>(g)];
            if (static_cast<double>(seen) >= share * static_cast<double>(all) && seen > 0) return g;
        }
        return to - 1;
    };
    if (stats.otsu == 0) return {};
    return {share_at(0, stats.otsu, ink_share), share_at(stats.otsu, 256, 0.5)};
}

// A picture whose own grey lies about midway (a portrait's face on a
// passport's page) would be cut there along its soft edges, into specks and
// rims among the text. Such a picture makes a hump of the histogram about
// the midway: many times as common as the rarest grey between it and the
// ink and between it and the paper, and a share of the page that the edges
// of strokes, which run evenly from ink to paper, never reach. The cut then
// moves down to that rarest grey towards the ink.
constexpr int kGreySpread = 4;                     // greys each side summed into one grey's count
constexpr uint64_t kPictureAtTheMiddle = 8;        // how many times as common
constexpr double kLeastPictureShare = 0.005;       // of the page's pixels

int off_a_middle_picture(const GreyStats& stats, const InkAndPaper& g, int middle)
{
    const auto near = [&](int v) {
        uint64_t n = 0;
        for (int k = std::max(0, v - kGreySpread); k <= std::min(255, v + kGreySpread); ++k)
            n += stats.histogram[static_cast<size_t>(k)];
        return n;
    };
    const int quarter = (g.paper - g.ink) / 4;
    int rarest = middle, rarest_above = middle;
    for (int v = g.ink + quarter; v < middle; ++v)
        if (near(v) < near(rarest)) rarest = v;
    for (int v = middle + 1; v <= g.paper - quarter; ++v)
        if (near(v) < near(rarest_above)) rarest_above = v;
    uint64_t pixels = 0;
    for (uint64_t n : stats.histogram) pixels += n;
    const uint64_t hump = near(middle);
    // A picture's grey is spread by the scan's noise over several greys. A
    // hump of one grey is the edges of type averaged from a finer raster,
    // whose greys come in a few levels with none between them.
    uint64_t commonest = 0;
    for (int k = std::max(0, middle - kGreySpread); k <= std::min(255, middle + kGreySpread); ++k)
        commonest = std::max(commonest, stats.histogram[static_cast<size_t>(k)]);
    const bool picture = hump > kPictureAtTheMiddle * near(rarest) && hump > kPictureAtTheMiddle * near(rarest_above) &&
                         static_cast<double>(hump) >= kLeastPictureShare * static_cast<double>(pixels) &&
                         commonest * 2 < hump;
    return picture ? std::max(rarest, 1) : middle;
}

// A cut on a picture's flank. A printed picture of one grey (a portrait's
// face on a scanned passport) is a peak of the histogram between the ink
// and Otsu's threshold, which falls to under half its height before that
// threshold; the scan's noise spreads it over a dozen greys. A cut on the
// peak's dark flank, where its grey is up to two thirds as frequent as the
// peak's, makes ink of a few of the picture's pixels: specks, which the
// layout joins to the text beside the picture into lines of marks. Such a
// cut is lowered until its grey is at most an eighth as frequent as the
// peak's. A cut at the peak or past it makes the picture a blot, which the
// layout leaves alone.
constexpr uint64_t kPictureFlank = 8;

int off_picture_flank(const GreyStats& stats, int ink, int cut)
{
    const auto smoothed = [&](int g) {
        uint64_t sum = 0;
        for (int d = -2; d <= 2; ++d) sum += stats.histogram[static_cast<size_t>(std::clamp(g + d, 0, 255))];
        return sum;
    };
    int peak = ink + 1;
    for (int g = ink + 1; g < stats.otsu; ++g)
        if (smoothed(g) > smoothed(peak)) peak = g;
    uint64_t valley = smoothed(peak);
    for (int g = peak + 1; g < stats.otsu; ++g) valley = std::min(valley, smoothed(g));
    if (valley * 2 > smoothed(peak)) return cut;
    if (cut >= peak || smoothed(cut) * 3 > smoothed(peak) * 2) return cut;
    while (cut > ink + 1 && smoothed(cut) * kPictureFlank > smoothed(peak)) --cut;
    return cut;
}

// A blurred page, or one over a printed pattern: more than kSoftShare of
// what is not paper lies in the middle half between ink and paper. Crisp
// type has only its edges' pixels there, about a third of its ink at 150
// dpi and less above; a blur of 1.5 pixels and more puts over half there.
constexpr double kSoftShare = 0.52;

bool soft_page(const GreyStats& stats)
{
    const InkAndPaper g = ink_and_paper_of(stats);
    const double range = g.paper - g.ink;
    if (range <= 0) return false;
    const double lo = g.ink + 0.25 * range, hi = g.paper - 0.25 * range;
    uint64_t middle = 0, not_paper = 0;
    for (int v = 0; v < 256; ++v) {
        if (v >= hi) break;
        not_paper += stats.histogram[static_cast<size_t>(v)];
        if (v > lo) middle += stats.histogram[static_cast<size_t>(v)];
    }
    return not_paper > 0 && static_cast<double>(middle) > kSoftShare * static_cast<double>(not_paper);
}

// Light that falls off across the page (a lamp at one side, a book's
// fold, a phone's shadow): the paper's grey, the brightest tenth of each of
// 8 x 8 parts of the page, spans more than kUnevenPaper from the dimmer
// parts to the brighter ones. No global threshold cuts such a page.
constexpr int kUnevenPaper = 48;

bool uneven_light(const Greymap& grey)
{
    constexpr uint32_t kParts = 8;
    if (grey.width < kParts * 8 || grey.height < kParts * 8) return false;
    std::vector<int> papers;
    for (uint32_t py = 0; py < kParts; ++py)
        for (uint32_t px = 0; px < kParts; ++px) {
            std::array<uint32_t, 256> h{};
            const uint32_t x0 = grey.width * px / kParts, x1 = grey.width * (px + 1) / kParts;
            const uint32_t y0 = grey.height * py / kParts, y1 = grey.height * (py + 1) / kParts;
            // Every other row and column is plenty for a part's paper.
            uint32_t n = 0;
            for (uint32_t y = y0; y < y1; y += 2) {
                const uint8_t* row = grey.row(y);
                for (uint32_t x = x0; x < x1; x += 2, ++n) ++h[row[x]];
            }
            uint32_t seen = 0;
            int g = 255;
            for (; g > 0; --g) {
                seen += h[static_cast<size_t>(g)];
                if (seen * 10 >= n) break;
            }
            papers.push_back(g);
        }
    std::sort(papers.begin(), papers.end());
    return papers[papers.size() * 9 / 10] - papers[papers.size() / 10] > kUnevenPaper;
}

// A soft page whose edges measure a blur from kLeastUndoneBlur, sharpened
// by it (deblur.h) into *sharp; false where the page is crisp.
bool sharpened(const PageImage& image, const GreyStats& stats, PageImage* sharp)
{
    if (!image.grey_source || !soft_page(stats)) return false;
    const InkAndPaper g = ink_and_paper_of(stats);
    const double blur = edge_blur(image.grey, g.ink, g.paper);
    if (blur < kLeastUndoneBlur) return false;
    sharp->grey_source = true;
    sharp->bilevel = Bitmap();
    deblur(image.grey, blur * kUndoneBlurWidening, &sharp->grey);
    return true;
}

Bitmap cut_grey(const Greymap& grey, const Cut& cut, int32_t ink_height)
{
    if (cut.threshold > 0) return threshold_grey(grey, static_cast<uint8_t>(cut.threshold));
    return sauvola_binarize(grey, sauvola_window(ink_height));
}

// The page cut, its skew measured on that cut and undone (the grey turned
// and cut again), as notes record.
// A grey page's skew, measured on its first cut that shows text, and the
// grey turned level once: the other cuts are cut from it.
struct Level {
    bool found = false;
    SkewEstimate skew;
    bool straightened = false;
    Greymap straight;
};

// *found is set to the components of the page returned when the skew was
// measured on that very page (not turned), else to nullptr: its reading
// need not find them again (and may take them: the next cut finds its own).
Bitmap level_cut(const PageImage& image, const Cut& cut, const GreyStats& stats, Level* level, PageNotes* notes,
                 PageInk** found = nullptr)
{
    constinit static PageInk ink;
    if (found != nullptr) *found = nullptr;
    notes->binarization = image.grey_source ? cut.name : "bilevel";
    notes->threshold = image.grey_source ? cut.threshold : -1;
    if (image.grey_source && level->found) {
        notes->skew = level->skew;
        notes->straightened = level->straightened;
        return cut_grey(level->straightened ? level->straight : image.grey, cut, level->skew.ink_height);
    }
    Bitmap page;
    if (!image.grey_source) {
        page = image.bilevel;
    } else if (cut.threshold > 0 || stats.contrast) {
        // Sauvola's window before the skew is known: the page's typical ink
        // height on its global cut.
        int32_t height = 0;
        if (cut.threshold < 0) {
            const SkewEstimate global = estimate_skew(threshold_grey(image.grey, stats.otsu), &ink);
            if (global.found) height = global.ink_height;
        }
        page = cut_grey(image.grey, cut, height);
    } else {
        // A page of one grey has nothing to cut: it is paper.
        page = Bitmap(image.grey.width, image.grey.height);
    }
    notes->skew = estimate_skew(page, &ink);
    notes->straightened = false;
    if (image.grey_source && notes->skew.found) {
        level->found = true;
        level->skew = notes->skew;
    }
    if (!notes->skew.found || std::abs(notes->skew.degrees) < kLeastStraightenedDegrees) {
        if (found != nullptr) *found = &ink;
        return page;
    }
    if (image.grey_source) {
        level->straight = rotate_grey(image.grey, -notes->skew.degrees, nullptr, RotateGrid::between);
        if (level->straight.grey.empty()) return page;
        notes->straightened = level->straightened = true;
        return cut_grey(level->straight, cut, notes->skew.ink_height);
    }
    Bitmap turned = rotate_bitmap(page, -notes->skew.degrees, nullptr, RotateGrid::between);
    if (turned.bits.empty()) return page;
    notes->straightened = true;
    return turned;
}

// The grey that level_cut cut its page from, or null for a bi-level page.
const Greymap* grey_of_cut(const PageImage& image, const Level& level, const PageNotes& notes)
{
    if (!image.grey_source) return nullptr;
    return notes.straightened ? &level.straight : &image.grey;
}

void start_notes(const PageImage& image, PageNotes* notes)
{
    *notes = PageNotes{};
    notes->grey_source = image.grey_source;
    notes->width = image.grey_source ? image.grey.width : image.bilevel.width;
    notes->height = image.grey_source ? image.grey.height : image.bilevel.height;
}

// The page with paper laid over what surrounds a photographed document
// (document_region.h), its figures taken again; or the page itself.
const PageImage& without_surround(const PageImage& image, GreyStats* stats, PageNotes* notes)
{
    if (!image.grey_source) {
        *stats = GreyStats{};
        return image;
    }
    *stats = grey_stats(image.grey);
    // Most pages have no surround, and the copy would cost more than the look.
    if (!stats->contrast || !surrounded(image.grey, stats->otsu)) return image;
    constinit static PageImage cleared;
    cleared.grey_source = true;
    cleared.bilevel = Bitmap();
    cleared.grey = image.grey;
    if (!clear_surround(&cleared.grey, stats->otsu, static_cast<uint8_t>(ink_and_paper_of(*stats).paper))) return image;
    notes->surround_cleared = true;
    *stats = grey_stats(cleared.grey);
    return cleared;
}

// The grey as given, in the reading's frame. The surround's clearing may
// have reached into a document's shaded end and what is printed there; a
// second look at a part of the page wants it as it was.
const Greymap* level_grey_of(const PageImage& given, const Level& level, const PageNotes& notes)
{
    if (!given.grey_source) return nullptr;
    if (!notes.surround_cleared) return level.straightened ? &level.straight : &given.grey;
    if (!level.straightened) return &given.grey;
    static Greymap turned;
    turned = rotate_grey(given.grey, -level.skew.degrees, nullptr, RotateGrid::between);
    return turned.grey.empty() ? nullptr : &turned;
}

}  // namespace

// Midway between the ink and the paper. Otsu's split follows how much of
// each there is; on a blurred page the soft edges of the strokes pull it
// toward the paper and the strokes come out fat, and cut at the edges' own
// middle they keep their width. On a page of three greys (ink, a printed
// picture or pattern, paper) the picture lies above the ink's darkest
// tenth and most of it stays paper, unless the cut falls on its flank.
int ink_and_paper_cut(const GreyStats& stats, double ink_share)
{
    const InkAndPaper g = ink_and_paper_of(stats, ink_share);
    const int middle = std::clamp((g.ink + g.paper + 1) / 2, 1, 255);
    int cut = darker_otsu(stats) > 0 ? off_picture_flank(stats, g.ink, middle) : middle;
    if (cut == middle) cut = off_a_middle_picture(stats, g, middle);
    return std::clamp(cut, 1, 255);
}

Bitmap prepared_page(const PageImage& given, int threshold)
{
    PageNotes notes;
    start_notes(given, &notes);
    GreyStats stats;
    const PageImage& image = without_surround(given, &stats, &notes);
    constinit static Level level;
    level = Level{};
    return level_cut(image, {threshold > 0 ? "threshold" : "otsu", threshold > 0 ? threshold : stats.otsu}, stats,
                     &level, &notes);
}

bool read_page_image_with(const PageImage& given, std::vector<FontUsed>* fonts, const PipelineOptions& options,
                          PageReading* reading, PageNotes* notes, std::string* error)
{
    start_notes(given, notes);
    GreyStats stats;
    const PageImage& image = without_surround(given, &stats, notes);
    const bool forced = options.threshold > 0;
    // Under uneven light the page is cut by its local light first.
    const bool uneven = !forced && image.grey_source && stats.contrast && uneven_light(image.grey);
    // A page of three greys (ink, a printed picture or pattern, paper) is
    // cut below the picture; a soft one (blurred) midway between ink and
    // paper; any other at Otsu's threshold.
    const int below_picture = image.grey_source ? darker_otsu(stats) : -1;
    const bool soft = !forced && image.grey_source && soft_page(stats);
    const Cut first = forced              ? Cut{"threshold", options.threshold}
                      : uneven            ? Cut{"sauvola", -1}
                      : below_picture > 0 ? Cut{"otsu_dark", below_picture}
                      : soft              ? Cut{"ink_and_paper", ink_and_paper_cut(stats)}
                                          : Cut{"otsu", stats.otsu};
    constinit static Level level;
    level = Level{};
    static std::vector<PreparedFont> prepared;
    prepared.clear();
    // With one font the second pass of the page's own cut is made once, on
    // the cut kept; the cuts are compared on their first readings.
    const bool pass_later = fonts->size() == 1 && options.second_pass;
    PipelineOptions cut_options = options;
    if (pass_later) cut_options.second_pass = false;
    PageInk* found = nullptr;
    Bitmap page = level_cut(image, first, stats, &level, notes, &found);
    cut_options.read.grey = grey_of_cut(image, level, *notes);
    if (!read_with_fonts(page, fonts, cut_options, &prepared, reading, &notes->second_pass, found, error))
        return false;

    // Where the first cut reads poorly, or holds no clear ink, or made the
    // page mostly ink, the page is cut the other ways too, and the best
    // reading is kept.
    const PageImage* chosen = &image;
    const Level* chosen_level = &level;
    constinit static PageReading other;
    const ReadingMeasures m = measure_reading(*reading);
    if (image.grey_source && !forced && stats.contrast &&
        (!stats.holds_ink || m.characters == 0 || m.near >= kSecondPassNearShare * m.characters || mostly_ink(page))) {
        // The other global cuts and the local light; a soft page cut
        // midway is cut midway to its darkest ink too (kSoftInkShare).
        std::vector<Cut> cuts;
        if (soft && std::string(first.name) == "ink_and_paper") {
            const int darker = ink_and_paper_cut(stats, kSoftInkShare);
            if (darker < first.threshold) cuts.push_back({"ink_and_paper_dark", darker});
        }
        for (const Cut& c : {Cut{"ink_and_paper", ink_and_paper_cut(stats)}, Cut{"otsu", stats.otsu}, Cut{"sauvola", -1}})
            if (std::string(c.name) != first.name) cuts.push_back(c);
        for (const Cut& cut : cuts) {
            PageNotes tried = *notes;
            const Bitmap other_page = level_cut(image, cut, stats, &level, &tried, &found);
            cut_options.read.grey = grey_of_cut(image, level, tried);
            if (!read_with_fonts(other_page, fonts, cut_options, &prepared, &other, &tried.second_pass, found, error))
                return false;
            if (!better_cut(other, *reading)) continue;
            std::swap(*reading, other);
            *notes = tried;
            page = other_page;
        }
    }
    // A soft page may be blurred past its strokes' width, and misread
    // with confidence (an S taken for a $): sharpened, it is cut midway
    // between its own ink and paper, as the soft page it was, and read again.
    // Such a page leaves many characters near their limits however it is
    // cut; one that reads well as it is (a soft edge, not a blur wider than
    // the strokes) is spared the sharpening and a reading more.
    static PageImage sharp;
    static Level sharp_level;
    const ReadingMeasures kept = measure_reading(*reading);
    const bool doubtful = kept.characters > 0 && kept.near >= kSecondPassNearShare * kept.characters;
    if (soft && !forced && stats.contrast && doubtful && sharpened(image, stats, &sharp)) {
        const GreyStats sharp_stats = grey_stats(sharp.grey);
        const Cut cut{"ink_and_paper", ink_and_paper_cut(sharp_stats)};
        sharp_level = Level{};
        PageNotes tried = *notes;
        const Bitmap other_page = level_cut(sharp, cut, sharp_stats, &sharp_level, &tried, &found);
        cut_options.read.grey = grey_of_cut(sharp, sharp_level, tried);
        if (!read_with_fonts(other_page, fonts, cut_options, &prepared, &other, &tried.second_pass, found, error))
            return false;
        if (better_cut(other, *reading)) {
            std::swap(*reading, other);
            tried.deblurred = true;
            *notes = tried;
            page = other_page;
            chosen = &sharp;
            chosen_level = &sharp_level;
        }
    }
    if (pass_later) {
        constinit static PageReading scratch;
        if (!prepare_font(&(*fonts)[0], options, &prepared, error)) return false;
        ReadOptions read = options.read;
        read.grey = grey_of_cut(*chosen, *chosen_level, *notes);
        notes->second_pass = {read_again_with_own_cut(page, read, (*fonts)[0].geometry, reading, &scratch)};
    }
    // A sharpened page is read as given: its second looks see it sharpened.
    notes->level_grey = chosen == &image ? level_grey_of(given, level, *notes) : grey_of_cut(*chosen, *chosen_level, *notes);
    // Grey holds ink by its own figures, whatever cut lost it.
    notes->ink_without_text = reading->layout.lines.empty() && (image.grey_source ? stats.holds_ink : has_ink(page));
    return true;
}
