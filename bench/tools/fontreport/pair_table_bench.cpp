// The whole pair table of a 113-reference font (113 x 112 ordered pairs,
// each both sides at nine positions, and the nearest neighbours), without
// any output: what fontreport spends before it writes. Target: under 5 ms
// on one core. Also the heat map's drawing and its PNG, which a --png run
// adds, each as a share of the pair table's time in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/anchor.h"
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

// The work's time as a share of the pair table's, both timed alike in
// alternating rounds of the same run.
template <class Work>
void against_pair_table(benchmark::State& state, Work&& work)
{
    PairTable table;
    const bench_anchor::Pair t =
        bench_anchor::seconds_alike(work, 3, [&table] { build_pair_table(&table); }, 3);
    bench_anchor::time_share(state, "of_pair_table", t.own, t.anchor);
}

void BM_HeatMap(benchmark::State& state)
{
    if (!bench_font::install()) {
        state.SkipWithError("the benchmark font is not valid");
        return;
    }
    PairTable table;
    build_pair_table(&table);
    const auto draw = [&table] {
        HeatMap map = render_heat_map(table);
        benchmark::DoNotOptimize(map.index.data());
    };
    for (auto _ : state) draw();
    against_pair_table(state, draw);
}
BENCHMARK(BM_HeatMap)->Unit(benchmark::kMillisecond);

// What --png adds to the pair table: the heat map drawn and written as a
// PNG (to /dev/null).
void BM_HeatMapPng(benchmark::State& state)
{
    if (!bench_font::install()) {
        state.SkipWithError("the benchmark font is not valid");
        return;
    }
    PairTable table;
    build_pair_table(&table);
    FILE* sink = std::fopen("/dev/null", "wb");
    if (sink == nullptr) return state.SkipWithError("cannot open /dev/null");
    std::string error;
    bool ok = true;
    const auto draw_and_write = [&] {
        const HeatMap map = render_heat_map(table);
        ok = ok && write_heat_map_png(map, sink, &error);
    };
    for (auto _ : state) draw_and_write();
    if (ok) against_pair_table(state, draw_and_write);
    std::fclose(sink);
    if (!ok) state.SkipWithError(error.c_str());
}
BENCHMARK(BM_HeatMapPng)->Unit(benchmark::kMillisecond);

}  // namespace
