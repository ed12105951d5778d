// The whole pair table of a 113-reference font (113 x 112 ordered pairs,
// each both sides at nine positions, and the nearest neighbours), without
// any output: what fontreport spends before it writes. Target: under 5 ms
// on one core. Also the heat map's drawing, which a --png run adds.
#include <benchmark/benchmark.h>

#include "bench/ocr/bench_font.h"
#include "tools/fontreport/heat_map.h"
#include "tools/fontreport/pair_table.h"

namespace {

void BM_PairTable(benchmark::State& state)
{
    if (!bench_font::install()) {
        state.SkipWithError("the benchmark font is not valid");
        return;
    }
    PairTable table;
    for (auto _ : state) {
        build_pair_table(&table);
        benchmark::DoNotOptimize(table.errors.data());
    }
    state.SetItemsProcessed(state.iterations() * bench_font::kReferences * (bench_font::kReferences - 1));
}
BENCHMARK(BM_PairTable)->Unit(benchmark::kMillisecond);

void BM_HeatMap(benchmark::State& state)
{
    if (!bench_font::install()) {
        state.SkipWithError("the benchmark font is not valid");
        return;
    }
    PairTable table;
    build_pair_table(&table);
    for (auto _ : state) {
        HeatMap map = render_heat_map(table);
        benchmark::DoNotOptimize(map.rgb.data());
    }
}
BENCHMARK(BM_HeatMap)->Unit(benchmark::kMillisecond);

}  // namespace
