// The whole reading of a 300 dpi letter page of 40 lines of OCR-B, as
// ocrpage reads it (read_page_image_with: the cut, the skew, every font,
// the second pass), on four pages made here: clean, grey (ink 180 on paper
// 250, a little blur), skewed by 2.5 degrees, and grey and skewed together.
// Then the same pages stage by stage, so that the time can be laid at each
// stage's door, and the built ocrpage program against tesseract (English
// data, one thread, --psm 6) on the same files: counter "ratio" is
// tesseract's time over ocrpage's.
#include <benchmark/benchmark.h>

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/tools/ocrpage/bench_text.h"
#include "ocr/ocr.h"
#include "text/utf8.h"
#include "tools/fonts/font_face.h"
#include "tools/imageio/binarize.h"
#include "tools/imageio/output_file.h"
#include "tools/imageio/page_image.h"
#include "tools/imageio/png_io.h"
#include "tools/imageio/rotate.h"
#include "tools/ocrpage/page_learning.h"
#include "tools/ocrpage/page_pipeline.h"
#include "tools/ocrpage/page_reading.h"
#include "tools/ocrpage/reading_font.h"
#include "tools/ocrpage/score.h"
#include "tools/ocrpage/skew.h"
#include "tools/ocrpage/text_output.h"
#include "tools/textpage/text_render.h"

namespace {

constexpr const char* kFace = "/usr/share/fonts/opentype/ocr-b/OCRB.otf";
constexpr const char* kFont = OCRWORK_SOURCE_DIR "/samples/ocr-b.fnt";
constexpr double kSkew = 2.5;
constexpr uint8_t kInk = 180, kPaper = 250;

enum PageKind { clean, grey, skewed, grey_skewed, kPageKinds };
const char* const kPageNames[] = {"clean", "grey", "skewed", "grey+skewed"};

std::u32string page_text() { return bench_page_text(true); }

// The text at 10 points, centred on a letter sheet (2550 x 3300), so that
// a turned page keeps its text whole.
Bitmap level_sheet()
{
    FontFace face;
    std::string error;
    Bitmap text;
    Bitmap sheet(2550, 3300);
    if (!face.open(kFace, pixel_size_for(10, 300), &error) ||
        !render_text_page(face, page_text(), TextPageLayout{}, &text, &error))
        return Bitmap{};
    const uint32_t left = (sheet.width - std::min(sheet.width, text.width)) / 2;
    const uint32_t top = (sheet.height - std::min(sheet.height, text.height)) / 2;
    for (uint32_t y = 0; y < text.height && y + top < sheet.height; ++y)
        for (uint32_t x = 0; x < text.width && x + left < sheet.width; ++x)
            if (text.ink(x, y)) sheet.set_ink(x + left, y + top);
    return sheet;
}

// Ink kInk on paper kPaper, blurred by a 3 x 3 box: a scan's soft edges.
Greymap blurred_grey(const Bitmap& page)
{
    Greymap sharp(page.width, page.height, kPaper);
    for (uint32_t y = 0; y < page.height; ++y)
        for (uint32_t x = 0; x < page.width; ++x)
            if (page.ink(x, y)) sharp.row(y)[x] = kInk;
    Greymap out(page.width, page.height, kPaper);
    for (uint32_t y = 1; y + 1 < page.height; ++y)
        for (uint32_t x = 1; x + 1 < page.width; ++x) {
            uint32_t sum = 0;
            for (uint32_t dy = 0; dy < 3; ++dy)
                for (uint32_t dx = 0; dx < 3; ++dx) sum += sharp.row(y + dy - 1)[x + dx - 1];
            out.row(y)[x] = static_cast<uint8_t>((sum + 4) / 9);
        }
    return out;
}

// The turned page cut back to the sheet about its centre, as a scanner
// delivers it.
template <typename Image, typename Copy>
Image cut_to(const Image& turned, uint32_t width, uint32_t height, Image out, Copy copy)
{
    const uint32_t dx = (turned.width - width) / 2, dy = (turned.height - height) / 2;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) copy(&out, x, y, x + dx, y + dy);
    return out;
}

PageImage make_page(PageKind kind, const Bitmap& level)
{
    PageImage image;
    const bool turned = kind == skewed || kind == grey_skewed;
    image.grey_source = kind == grey || kind == grey_skewed;
    if (!image.grey_source) {
        image.bilevel = level;
        if (turned) {
            const Bitmap t = rotate_bitmap(level, kSkew);
            image.bilevel = cut_to(t, level.width, level.height, Bitmap(level.width, level.height),
                                   [&](Bitmap* out, uint32_t x, uint32_t y, uint32_t sx, uint32_t sy) {
                                       if (t.ink(sx, sy)) out->set_ink(x, y);
                                   });
        }
        return image;
    }
    image.grey = blurred_grey(level);
    if (turned) {
        const Greymap t = rotate_grey(image.grey, kSkew);
        image.grey = cut_to(t, level.width, level.height, Greymap(level.width, level.height),
                            [&](Greymap* out, uint32_t x, uint32_t y, uint32_t sx, uint32_t sy) {
                                out->row(y)[x] = t.at(sx, sy);
                            });
    }
    return image;
}

struct Page {
    PageImage image;
    std::string path;  // the page as a file, for the programs
};

// Grey as a scanner's PNG file holds it: 8 bits a pixel, one channel.
bool write_grey_png(const Greymap& grey, FILE* out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info == nullptr ? nullptr : &info);
        return false;
    }
    std::vector<png_bytep> rows(grey.height);
    for (uint32_t y = 0; y < grey.height; ++y) rows[y] = const_cast<png_bytep>(grey.row(y));
    png_init_io(png, out);
    png_set_IHDR(png, info, grey.width, grey.height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

const Page& page_of(int kind)
{
    static std::vector<Page> pages;
    if (pages.empty()) {
        const Bitmap level = access(kFace, R_OK) == 0 ? level_sheet() : Bitmap{};
        pages.resize(kPageKinds);
        for (int k = 0; k < kPageKinds && level.width > 0; ++k) {
            Page& p = pages[static_cast<size_t>(k)];
            p.image = make_page(static_cast<PageKind>(k), level);
            const std::string base = std::string(OCRWORK_BINARY_DIR) + "/pipeline-bench-" +
                                     std::to_string(k) + "-" + (k == grey_skewed ? "grey-skewed" : kPageNames[k]);
            p.path = base + ".png";
            std::string error;
            OutputFile out;
            const bool written = out.open(p.path, &error) &&
                                 (p.image.grey_source ? write_grey_png(p.image.grey, out.stream())
                                                      : write_png(p.image.bilevel, out.stream(), &error)) &&
                                 out.commit(&error);
            if (!written) p.path.clear();
        }
    }
    return pages[static_cast<size_t>(kind)];
}

double cer_of(const PageReading& reading)
{
    static const std::u32string truth = page_text();
    std::u32string read;
    std::string error;
    if (!from_utf8(reading_text(reading, "\xEF\xBF\xBD"), &read, &error)) return 100;
    return score_reading(read, truth, false).cer();
}

bool usable(benchmark::State& state, int kind)
{
    state.SetLabel(kPageNames[kind]);
    const PageImage& image = page_of(kind).image;
    if (access(kFace, R_OK) != 0 || (image.grey.grey.empty() && image.bilevel.bits.empty())) {
        state.SkipWithError("OCR-B face not installed");
        return false;
    }
    return true;
}

// The whole of it, as ocrpage FONT PAGE reads an image already decoded.
void BM_pipeline(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    if (!usable(state, kind)) return;
    const Page& p = page_of(kind);
    ocr = OcrEngine{};
    static PageReading reading;
    PageNotes notes;
    std::string error;
    for (auto _ : state) {
        std::vector<FontUsed> fonts{{kFont, {}}};
        if (!read_page_image_with(p.image, &fonts, PipelineOptions{}, &reading, &notes, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(reading.chars.data());
    }
    state.counters["cer"] = cer_of(reading);
    state.counters["skew"] = notes.skew.degrees;
    state.counters["turned"] = notes.straightened;
    state.counters["sauvola"] = notes.binarization == "sauvola";
    state.counters["second_pass"] = !notes.second_pass.empty() && notes.second_pass[0].tried;
    state.counters["near"] = measure_reading(reading).near;
}
BENCHMARK(BM_pipeline)->DenseRange(0, kPageKinds - 1)->Unit(benchmark::kMillisecond);

// The stages of the pipeline, each on what the one before it gives for the
// page, as read_page_image_with runs them on its first (Otsu) cut.
enum Stage {
    stats,      // grey_stats
    cut,        // threshold_grey at Otsu's
    sauvola,    // sauvola_binarize at the window the pipeline takes
    skew,       // estimate_skew of the cut
    rotation,   // rotate_grey or rotate_bitmap by minus the skew, then the grey's cut again
    font,       // prepare_reading_font
    layout,     // layout_page of the level page
    reading,    // read_page with the font (layout included)
    again,      // read_again_with_own_cut after that reading
    kStages
};
const char* const kStageNames[] = {"grey_stats", "otsu_cut", "sauvola", "estimate_skew", "rotation+cut",
                                   "prepare_font", "layout", "read_page", "read_again"};

using Clock = std::chrono::steady_clock;

void BM_stage(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const int stage = static_cast<int>(state.range(1));
    if (!usable(state, kind)) return;
    state.SetLabel(std::string(kPageNames[kind]) + " " + kStageNames[stage]);
    const PageImage& image = page_of(kind).image;
    if (!image.grey_source && (stage == stats || stage == cut || stage == sauvola)) {
        state.SkipWithError("a bi-level page is not cut");
        return;
    }
    const GreyStats gs = image.grey_source ? grey_stats(image.grey) : GreyStats{};
    const Bitmap first = image.grey_source ? threshold_grey(image.grey, gs.otsu) : image.bilevel;
    static PageInk ink;
    const SkewEstimate e = estimate_skew(first, &ink);
    const uint32_t window = static_cast<uint32_t>(std::clamp(e.ink_height * 5 / 2, 15, 301) | 1);
    const Bitmap level = prepared_page(image, -1);
    ocr = OcrEngine{};
    FontGeometry geometry;
    std::string error;
    if (!prepare_reading_font(kFont, {}, &geometry, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    static PageReading first_reading, reading_copy, scratch;
    read_page(level, geometry, ReadOptions{40}, &first_reading);
    SecondPass pass;
    for (auto _ : state) {
        switch (stage) {
        case stats: benchmark::DoNotOptimize(grey_stats(image.grey)); break;
        case cut: benchmark::DoNotOptimize(threshold_grey(image.grey, gs.otsu).bits.data()); break;
        case sauvola: benchmark::DoNotOptimize(sauvola_binarize(image.grey, window).bits.data()); break;
        case skew: benchmark::DoNotOptimize(estimate_skew(first, &ink)); break;
        case rotation:
            if (image.grey_source) {
                const Greymap straight = rotate_grey(image.grey, -e.degrees, nullptr, RotateGrid::between);
                benchmark::DoNotOptimize(threshold_grey(straight, gs.otsu).bits.data());
            } else {
                benchmark::DoNotOptimize(rotate_bitmap(first, -e.degrees, nullptr, RotateGrid::between).bits.data());
            }
            break;
        case font: prepare_reading_font(kFont, {}, &geometry, &error); break;
        case layout:
            layout_page(level, &reading_copy.layout);
            benchmark::DoNotOptimize(reading_copy.layout.chars.data());
            break;
        case reading:
            read_page(level, geometry, ReadOptions{40}, &reading_copy);
            benchmark::DoNotOptimize(reading_copy.chars.data());
            break;
        case again: {
            // The reading it improves on copied outside the time.
            state.PauseTiming();
            reading_copy = first_reading;
            state.ResumeTiming();
            pass = read_again_with_own_cut(level, ReadOptions{40}, geometry, &reading_copy, &scratch);
            benchmark::DoNotOptimize(reading_copy.chars.data());
            break;
        }
        }
    }
    if (stage == skew) state.counters["skew"] = e.degrees;
    if (stage == again) state.counters["tried"] = pass.tried;
    if (stage == reading) {
        state.counters["cer"] = cer_of(reading_copy);
        state.counters["near"] = measure_reading(reading_copy).near;
    }
}
void stage_args(benchmark::internal::Benchmark* b)
{
    for (int kind = 0; kind < kPageKinds; ++kind)
        for (int stage = 0; stage < kStages; ++stage) b->Args({kind, stage});
}
BENCHMARK(BM_stage)->Apply(stage_args)->Unit(benchmark::kMillisecond);

// Seconds a command takes, its output thrown away; negative when it fails.
double run_seconds(const std::string& command)
{
    const Clock::time_point start = Clock::now();
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return status == 0 ? seconds : -1;
}

// The programs on the page files: ocrpage as built beside this benchmark
// and tesseract 5 with its English data, both on one thread. The time is
// ocrpage's (process start, decode and all); "tesseract_ms" is tesseract's
// best of two runs, and "ratio" the one over the other.
void BM_programs(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    if (!usable(state, kind)) return;
    const std::string ocrpage = std::string(OCRWORK_BINARY_DIR) + "/tools/ocrpage/ocrpage";
    const std::string& path = page_of(kind).path;
    if (access(ocrpage.c_str(), X_OK) != 0 || access("/usr/bin/tesseract", X_OK) != 0 || path.empty()) {
        state.SkipWithError("ocrpage, tesseract or the page file missing");
        return;
    }
    const std::string ours = "OMP_THREAD_LIMIT=1 '" + ocrpage + "' '" + kFont + "' '" + path + "'";
    const std::string theirs = "OMP_THREAD_LIMIT=1 /usr/bin/tesseract '" + path + "' stdout -l eng --psm 6";
    double best_ours = 1e30;
    for (auto _ : state) {
        const double s = run_seconds(ours);
        if (s < 0) {
            state.SkipWithError("ocrpage failed");
            return;
        }
        best_ours = std::min(best_ours, s);
        state.SetIterationTime(s);
    }
    double best_theirs = 1e30;
    for (int run = 0; run < 2; ++run) {
        const double s = run_seconds(theirs);
        if (s < 0) {
            state.SkipWithError("tesseract failed");
            return;
        }
        best_theirs = std::min(best_theirs, s);
    }
    state.counters["ocrpage_ms"] = best_ours * 1e3;
    state.counters["tesseract_ms"] = best_theirs * 1e3;
    state.counters["ratio"] = best_theirs / best_ours;
}
BENCHMARK(BM_programs)->DenseRange(0, kPageKinds - 1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
