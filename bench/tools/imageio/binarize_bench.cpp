// A US letter page scanned grey at 300 dpi (2550 x 3300): paper shaded from
// 240 down to 150 across the page, lines of text-like strokes at grey 60,
// a little noise. Sauvola's local threshold should take at most about
// 25 ms of one core, a few times the plain threshold.
#include <benchmark/benchmark.h>

#include "tools/imageio/binarize.h"
#include "tools/imageio/greymap.h"
#include "tools/imageio/page_image.h"

namespace {

const Greymap& letter_page()
{
    static const Greymap page = [] {
        Greymap g(2550, 3300);
        uint32_t state = 777;
        auto next = [&state] { return state = state * 1664525u + 1013904223u; };
        for (uint32_t y = 0; y < g.height; ++y)
            for (uint32_t x = 0; x < g.width; ++x)
                g.row(y)[x] = static_cast<uint8_t>(240 - 90 * x / g.width - (next() >> 29));
        for (uint32_t line = 300; line + 40 < 3000; line += 75)
            for (uint32_t cell = 150; cell + 30 < 2400; cell += 30) {
                if ((next() >> 28) == 0) continue;
                for (uint32_t y = line; y < line + 40; ++y)
                    for (uint32_t x = cell + 4; x < cell + 26; ++x)
                        if ((x - cell) % 9 < 3 || y == line || y == line + 39) g.row(y)[x] = 60;
            }
        return g;
    }();
    return page;
}

void BM_Sauvola(benchmark::State& state)
{
    const Greymap& page = letter_page();
    for (auto _ : state) benchmark::DoNotOptimize(sauvola_binarize(page, static_cast<uint32_t>(state.range(0))));
    state.SetItemsProcessed(state.iterations() * int64_t{page.width} * page.height);
}
BENCHMARK(BM_Sauvola)->Arg(31)->Arg(kSauvolaWindow)->Arg(301)->Unit(benchmark::kMillisecond);

void BM_GreyStats(benchmark::State& state)
{
    const Greymap& page = letter_page();
    for (auto _ : state) benchmark::DoNotOptimize(grey_stats(page));
    state.SetItemsProcessed(state.iterations() * int64_t{page.width} * page.height);
}
BENCHMARK(BM_GreyStats)->Unit(benchmark::kMillisecond);

void BM_ThresholdGrey(benchmark::State& state)
{
    const Greymap& page = letter_page();
    for (auto _ : state) benchmark::DoNotOptimize(threshold_grey(page, 128));
    state.SetItemsProcessed(state.iterations() * int64_t{page.width} * page.height);
}
BENCHMARK(BM_ThresholdGrey)->Unit(benchmark::kMillisecond);

}  // namespace
