// A 300 dpi letter page (2550 x 3300) of about 2,000 characters turned by
// 4 degrees: the time to measure its skew and to turn it level, bi-level
// and grey, and the components the estimate starts from. Counter "error" is the skew found less the true one, degrees.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "bench/tools/ocrpage/bench_text.h"
#include "tools/fonts/font_face.h"
#include "tools/imageio/greymap.h"
#include "tools/imageio/rotate.h"
#include "tools/ocrpage/skew.h"
#include "tools/textpage/text_render.h"

namespace {

constexpr double kSkew = 4.0;

std::u32string page_text() { return bench_page_text(false); }

// The text set in OCR-B at 10 points, 300 dpi, centred on a letter page.
const Bitmap& level_page()
{
    static const Bitmap page = [] {
        FontFace face;
        std::string error;
        Bitmap text;
        Bitmap sheet(2550, 3300);
        if (!face.open("/usr/share/fonts/opentype/ocr-b/OCRB.otf", pixel_size_for(10, 300), &error) ||
            !render_text_page(face, page_text(), TextPageLayout{}, &text, &error))
            return sheet;
        const uint32_t left = (sheet.width - std::min(sheet.width, text.width)) / 2;
        const uint32_t top = (sheet.height - std::min(sheet.height, text.height)) / 2;
        for (uint32_t y = 0; y < text.height && y + top < sheet.height; ++y)
            for (uint32_t x = 0; x < text.width && x + left < sheet.width; ++x)
                if (text.ink(x, y)) sheet.set_ink(x + left, y + top);
        return sheet;
    }();
    return page;
}

// The page turned by kSkew and cut back to letter size about its centre,
// as a scanner delivers it.
const Bitmap& skewed_page()
{
    static const Bitmap page = [] {
        const Bitmap& level = level_page();
        const Bitmap turned = rotate_bitmap(level, kSkew);
        Bitmap out(level.width, level.height);
        const uint32_t dx = (turned.width - level.width) / 2, dy = (turned.height - level.height) / 2;
        for (uint32_t y = 0; y < out.height; ++y)
            for (uint32_t x = 0; x < out.width; ++x)
                if (turned.ink(x + dx, y + dy)) out.set_ink(x, y);
        return out;
    }();
    return page;
}

void BM_EstimateSkew(benchmark::State& state)
{
    const Bitmap& page = skewed_page();
    PageInk ink;
    SkewEstimate e;
    for (auto _ : state) {
        e = estimate_skew(page, &ink);
        benchmark::DoNotOptimize(e);
    }
    state.counters["error"] = e.degrees - kSkew;
    state.counters["bottoms"] = e.components;
}
BENCHMARK(BM_EstimateSkew)->Unit(benchmark::kMillisecond);

// The components alone, for the share of the estimate that is its own.
void BM_FindComponents(benchmark::State& state)
{
    const Bitmap& page = skewed_page();
    PageInk ink;
    for (auto _ : state) {
        find_components(page, &ink);
        benchmark::DoNotOptimize(ink.components.data());
    }
}
BENCHMARK(BM_FindComponents)->Unit(benchmark::kMillisecond);

void BM_RotateBitmap(benchmark::State& state)
{
    const Bitmap& page = skewed_page();
    for (auto _ : state) {
        Bitmap out = rotate_bitmap(page, -kSkew);
        benchmark::DoNotOptimize(out.bits.data());
    }
}
BENCHMARK(BM_RotateBitmap)->Unit(benchmark::kMillisecond);

void BM_RotateGrey(benchmark::State& state)
{
    const Bitmap& page = skewed_page();
    Greymap grey(page.width, page.height);
    for (uint32_t y = 0; y < page.height; ++y)
        for (uint32_t x = 0; x < page.width; ++x)
            if (page.ink(x, y)) grey.row(y)[x] = 0;
    for (auto _ : state) {
        Greymap out = rotate_grey(grey, -kSkew);
        benchmark::DoNotOptimize(out.grey.data());
    }
}
BENCHMARK(BM_RotateGrey)->Unit(benchmark::kMillisecond);

}  // namespace
