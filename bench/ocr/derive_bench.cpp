// Derivation over the 113-reference font: the limits of all references
// (every ordered pair loaded and measured from both sides), of one
// reference, and the features of all references.
#include <benchmark/benchmark.h>

#include "bench/ocr/bench_font.h"
#include "ocr/engine.h"
#include "ocr/ocr.h"

namespace {

void BM_DeriveLimitsAll(benchmark::State& state)
{
    if (!bench_font::install()) return state.SkipWithError("font not accepted");
    for (auto _ : state) {
        ocr_derive_limits(kAllReferences);
        benchmark::ClobberMemory();
    }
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
