// Resampling a character to the font's scale, as the page reader does for
// every character of a page whose text is not at the font's size: a ring
// with a bar (an O crossed, strokes a seventh of its height) of the given
// height, at the given factor, kept to the 32-pixel frame. Pages set larger
// than the font are scaled down (the common case at 300 dpi and above),
// smaller ones up.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "tools/ocrpage/sample_frame.h"
#include "tools/ocrpage/scale.h"

namespace {

Bitmap ring_character(uint32_t height)
{
    const uint32_t width = height * 5 / 7;
    Bitmap c(width, height);
    const double rx = width / 2.0, ry = height / 2.0, stroke = height / 7.0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const double dx = (x + 0.5 - rx) / rx, dy = (y + 0.5 - ry) / ry;
            const double r = std::sqrt(dx * dx + dy * dy);
            const bool ring = r <= 1 && r >= 1 - stroke / ry;
            const bool bar = std::abs(y + 0.5 - ry) < stroke / 2 && r <= 1;
            if (ring || bar) c.set_ink(x, y);
        }
    return c;
}

void BM_resample_centre(benchmark::State& state)
{
    const Bitmap c = ring_character(static_cast<uint32_t>(state.range(0)));
    const double factor = state.range(1) / 100.0;
    bool cut = false;
    for (auto _ : state) benchmark::DoNotOptimize(resample_centre(c, factor, kFrameSide, &cut).bits.data());
    state.SetItemsProcessed(state.iterations());
}
// Height and factor (in hundredths): 300 and 400 dpi text to a 23-row font,
// a 600 dpi heading cut to the frame, and small print scaled up.
BENCHMARK(BM_resample_centre)->Args({32, 72})->Args({44, 52})->Args({90, 40})->Args({15, 153});

}  // namespace
