// Derivation over the 113-reference font: the limits of all references
// (every ordered pair loaded and measured from both sides), of one
// reference, and the features of all references.
#include <benchmark/benchmark.h>

#include "bench/anchor.h"
#include "bench/ocr/bench_font.h"
#include "bench/ocr/measure_loops.h"
#include "ocr/engine.h"
#include "ocr/ocr.h"

namespace {

// of_matrix: the time as a share of the 113 x 113 matrix's (BM_Matrix of
// measure_bench) on the same kernel, both timed alike in alternating rounds
// of the same run; the derivation measures the same pairs but for the 113
// of each reference with itself. (The limits it sets do not change what it
// measures, so repeated runs do the same work.)
void BM_DeriveLimitsAll(benchmark::State& state)
{
    if (!bench_font::install()) return state.SkipWithError("font not accepted");
    const auto derive = [] {
        ocr_derive_limits(kAllReferences);
        benchmark::ClobberMemory();
    };
    for (auto _ : state) derive();
    const bench_anchor::Pair t = bench_anchor::seconds_alike(
        derive, 2, [] { benchmark::DoNotOptimize(measure_loops::matrix()); }, 2);
    bench_anchor::time_share(state, "of_matrix", t.own, t.anchor);
    const int n = bench_font::kReferences;
    state.counters["pairs"] = n * (n - 1);
    state.counters["per_pair"] = benchmark::Counter(
        n * (n - 1), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DeriveLimitsAll)->Unit(benchmark::kMillisecond);

void BM_DeriveLimitsOne(benchmark::State& state)
{
    if (!bench_font::install()) return state.SkipWithError("font not accepted");
    const uint8_t code = bench_font::kFirstCode + 56;
    for (auto _ : state) {
        ocr_derive_limits(code);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DeriveLimitsOne)->Unit(benchmark::kMicrosecond);

void BM_DeriveFeaturesAll(benchmark::State& state)
{
    if (!bench_font::install()) return state.SkipWithError("font not accepted");
    for (auto _ : state) {
        ocr_derive_features(kAllReferences);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DeriveFeaturesAll)->Unit(benchmark::kMicrosecond);

}  // namespace
