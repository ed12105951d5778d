// A 300 dpi page of about 2,000 characters read by ocrpage (decode of the
// PNG file, layout, recognition) and, in the same run, by tesseract with its
// English data on one thread when it is installed: time per page and the
// character error rate of both (counter "cer", per cent).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "bench/tools/ocrpage/bench_text.h"
#include "ocr/ocr.h"
#include "text/utf8.h"
#include "tools/fonts/font_face.h"
#include "tools/imageio/output_file.h"
#include "tools/imageio/page_reader.h"
#include "tools/imageio/png_io.h"
#include "tools/ocrpage/layout.h"
#include "tools/ocrpage/page_reading.h"
#include "tools/ocrpage/reading_font.h"
#include "tools/ocrpage/score.h"
#include "tools/ocrpage/text_output.h"
#include "tools/textpage/text_render.h"

namespace {

// Renders a known text in an OCR typeface, has it read back from a PNG file and reports the time
// together with the character error rate. A benchmark's argument picks an entry of kFaces,
// page_for supplies the page file and its true text, and cer scores what the last pass read, after
// the timing. Further benchmarks time decoding, layout and recognition apart, and layout alone on
// a large sheet and on two extreme patterns. The recognition engine is one global object, so a
// benchmark resets it first, then prepares the font, then reads.
struct Face {
    const char* name;
    const char* face;
    const char* font;
};
const Face kFaces[] = {
    {"ocr-a", "/usr/share/fonts/truetype/ocr-a/OCRA.ttf", "samples/ocr-a.fnt"},
    {"ocr-b", "/usr/share/fonts/opentype/ocr-b/OCRB.otf", "samples/ocr-b.fnt"},
};

std::u32string page_text() { return bench_page_text(true); }

struct Page {
    std::string path;
    std::u32string truth;
};

// Gives the page for a face, rendering it on the first call and keeping it for later ones. The
// slot comes from the address of f, so f must be an element of kFaces and not a copy, and pages
// needs as many slots as kFaces has entries. An empty path means the page could not be made;
// callers test for that, and the next call tries again.
const Page& page_for(const Face& f)
{
    static Page pages[2];
    Page& p = pages[&f - kFaces];
    if (!p.path.empty()) return p;
    p.truth = page_text();
    FontFace face;
    std::string error;
    Bitmap page;
    if (!face.open(f.face, pixel_size_for(10, 300), &error) ||
        !render_text_page(face, p.truth, TextPageLayout{}, &page, &error))
        return p;
    p.path = std::string(OCRWORK_BINARY_DIR) + "/ocrpage-bench-" + f.name + ".png";
    OutputFile out;
    if (!out.open(p.path, &error) || !write_png(page, out.stream(), &error) || !out.commit(&error)) p.path.clear();
    return p;
}

// The error rate in per cent. Text that is not valid UTF-8 counts as wholly wrong, 100, instead of
// stopping the benchmark.
double cer(const std::string& text, const std::u32string& truth)
{
    std::u32string read;
    std::string error;
    if (!from_utf8(text, &read, &error)) return 100;
    return score_reading(read, truth, false).cer();
}

void BM_ocrpage(benchmark::State& state)
{
    const Face& f = kFaces[state.range(0)];
    state.SetLabel(f.name);
    if (access(f.face, R_OK) != 0) {
        state.SkipWithError("face not installed");
        return;
    }
    const Page& p = page_for(f);
    // Starts from a fresh engine, so that nothing an earlier benchmark left in it carries over.
    // This has to come before the font is prepared.
    ocr = OcrEngine{};
    FontGeometry geometry;
    std::string error;
    if (p.path.empty() ||
        !prepare_reading_font(std::string(OCRWORK_SOURCE_DIR) + "/" + f.font, {}, &geometry, &error)) {
        state.SkipWithError("no page or font");
        return;
    }
    static PageReading reading;
    std::string text;
    for (auto _ : state) {
        Bitmap page;
        // Two overloads in turn: the first decodes the file into a bitmap, the second lays out and
        // recognises that bitmap. The bitmap is new in each pass, so its allocation is timed too.
        read_page(p.path, &page, 128, &error);
        read_page(page, geometry, ReadOptions{40}, &reading);
        // The argument is U+FFFD in UTF-8; its three bytes decode to one code point, so the scorer
        // sees it as one character.
        text = reading_text(reading, "\xEF\xBF\xBD");
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["cer"] = cer(text, p.truth);
    state.counters["chars"] = static_cast<double>(scoring_text(p.truth, false).size());
}
BENCHMARK(BM_ocrpage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Layout alone of a full 300 dpi sheet of 3600 x 4800 pixels: 92 lines of
// 118 characters of OCR-B, nearly 11,000 characters.
void BM_layout_sheet(benchmark::State& state)
{
    const Face& f = kFaces[1];
    if (access(f.face, R_OK) != 0) {
        state.SkipWithError("face not installed");
        return;
    }
    static Bitmap sheet;
    // A width of 0 marks the sheet as not yet drawn. It is assigned once rendering has succeeded,
    // so after a failure the next run tries again.
    if (sheet.width == 0) {
        std::u32string text;
        const std::u32string block = page_text();
        for (int line = 0; line < 92; ++line) {
            const size_t at = static_cast<size_t>(line % 40) * 51;
            text += block.substr(at, 50) + block.substr((at + 51 * 7) % block.size() / 51 * 51, 50) +
                    block.substr(at, 18) + U"\n";
        }
        FontFace face;
        std::string error;
        Bitmap page;
        if (!face.open(f.face, 42, &error) || !render_text_page(face, text, TextPageLayout{}, &page, &error)) {
            state.SkipWithError("cannot render");
            return;
        }
        // The rendered page is copied onto a sheet of fixed size, cropped or padded with white, so
        // the area laid out stays 3600 x 4800 whatever the renderer returns.
        sheet = Bitmap(3600, 4800);
        for (uint32_t y = 0; y < page.height && y < sheet.height; ++y)
            for (uint32_t x = 0; x < page.width && x < sheet.width; ++x)
                if (page.ink(x, y)) sheet.set_ink(x, y);
    }
    static PageLayout layout;
    for (auto _ : state) {
        layout_page(sheet, &layout);
        benchmark::DoNotOptimize(layout.chars.data());
    }
    state.counters["chars"] = static_cast<double>(layout.chars.size());
    state.counters["lines"] = static_cast<double>(layout.lines.size());
}
BENCHMARK(BM_layout_sheet)->Unit(benchmark::kMillisecond);

// Layout of hostile pages whose cost must grow with their length, not its
// square: a comb-like component 1,000,000 columns wide cut into pieces, with
// each piece's ink taken out as reading does (Arg 0), and a page 16 columns
// wide of 200,000 dash lines on one column grid (Arg 1). Time per page
// against the size: ten times the size should cost about ten times.
void BM_layout_hostile(benchmark::State& state)
{
    const bool comb = state.range(0) == 0;
    const uint32_t size = static_cast<uint32_t>(state.range(1));
    Bitmap page = comb ? Bitmap(size, 5) : Bitmap(16, size * 5);
    if (comb) {
        // A full top row joins teeth one pixel wide on the even columns into a single component.
        // For a size of 8 that is 8 pixels of spine and four teeth of 4, 24 in all.
        for (uint32_t x = 0; x < size; ++x) page.set_ink(x, 0);
        for (uint32_t x = 0; x < size; x += 2)
            for (uint32_t y = 1; y < 5; ++y) page.set_ink(x, y);
    } else {
        for (uint32_t i = 0; i < size; ++i)
            for (uint32_t y = i * 5; y < i * 5 + 3; ++y)
                for (uint32_t x = i % 2 ? 8 : 0; x < (i % 2 ? 14u : 6u); ++x) page.set_ink(x, y);
    }
    state.SetLabel(comb ? "comb" : "lines");
    static PageLayout layout;
    for (auto _ : state) {
        layout_page(page, &layout);
        // Taking out the ink is timed as well: if one call walked the whole component, the number
        // of pieces times its width would grow with the square of the size.
        if (comb)
            for (const PageChar& c : layout.chars) benchmark::DoNotOptimize(character_ink(layout, c).bits.data());
        benchmark::DoNotOptimize(layout.chars.data());
    }
    state.counters["chars"] = static_cast<double>(layout.chars.size());
    state.counters["lines"] = static_cast<double>(layout.lines.size());
}
BENCHMARK(BM_layout_hostile)
    ->Args({0, 100000})
    ->Args({0, 1000000})
    ->Args({1, 20000})
    ->Args({1, 200000})
    ->Unit(benchmark::kMillisecond);

// The stages of the 2,000-character page on their own: decode, layout,
// and layout with recognition.
void BM_stage(benchmark::State& state)
{
    const Face& f = kFaces[1];
    const int stage = static_cast<int>(state.range(0));
    state.SetLabel(stage == 0 ? "decode" : stage == 1 ? "layout" : "layout+recognition");
    if (access(f.face, R_OK) != 0) {
        state.SkipWithError("face not installed");
        return;
    }
    const Page& p = page_for(f);
    ocr = OcrEngine{};
    FontGeometry geometry;
    std::string error;
    Bitmap page;
    // The page is decoded once here for the layout and recognition stages; the decode stage reads
    // the file again inside the loop.
    if (p.path.empty() || !read_page(p.path, &page, 128, &error) ||
        !prepare_reading_font(std::string(OCRWORK_SOURCE_DIR) + "/" + f.font, {}, &geometry, &error)) {
        state.SkipWithError("no page or font");
        return;
    }
    static PageReading reading;
    for (auto _ : state) {
        if (stage == 0) {
            Bitmap decoded;
            read_page(p.path, &decoded, 128, &error);
            benchmark::DoNotOptimize(decoded.bits.data());
        } else if (stage == 1) {
            layout_page(page, &reading.layout);
            benchmark::DoNotOptimize(reading.layout.chars.data());
        } else {
            // This call does its own layout, so recognition alone is this stage's time less that
            // of the layout stage.
            read_page(page, geometry, ReadOptions{40}, &reading);
            benchmark::DoNotOptimize(reading.chars.data());
        }
    }
}
BENCHMARK(BM_stage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_tesseract(benchmark::State& state)
{
    const Face& f = kFaces[state.range(0)];
    state.SetLabel(f.name);
    if (access("/usr/bin/tesseract", X_OK) != 0 || access(f.face, R_OK) != 0) {
        state.SkipWithError("tesseract or the face not installed");
        return;
    }
    const Page& p = page_for(f);
    // The shell started by popen applies the thread limit to this one command and drops its
    // messages; the name stdout makes tesseract print the text into the pipe.
    const std::string command = "OMP_THREAD_LIMIT=1 /usr/bin/tesseract '" + p.path + "' stdout -l eng 2>/dev/null";
    std::string text;
    for (auto _ : state) {
        // Emptied in each pass, or the score would compare two copies of the page with one.
        text.clear();
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) {
            state.SkipWithError("cannot run tesseract");
            return;
        }
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
        // Waits for the program to exit, after its output has been read to the end, so the time
        // covers the whole run.
        pclose(pipe);
    }
    state.counters["cer"] = cer(text, p.truth);
}
// The count is fixed because the library would otherwise choose it by this process's CPU time,
// which hardly grows while the child works, and would start tesseract far too often.
BENCHMARK(BM_tesseract)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
