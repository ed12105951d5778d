// Speed of the measurement as the evaluations use it, on a realistic font
// of 113 references: one pair (load the candidate as the sample, reference
// side, sample side, nine positions, the smallest sum of the two sides),
// and the whole 113 x 113 error matrix (each candidate loaded once). Each
// runs with every counting kernel the processor has: 0 the popcount-table
// method, 1 scalar whole rows, 2 POPCNT, 3 AVX2, 4 AVX-512 (a fresh engine
// takes the fastest); table_x is how many times faster than the table
// method, measured in the same run.
#include <benchmark/benchmark.h>

#include "bench/anchor.h"
#include "bench/ocr/bench_font.h"
#include "bench/ocr/measure_loops.h"
#include "ocr/measure_kernels.h"
#include "ocr/ocr.h"

namespace {

using measure_loops::load_record_as_sample;
using measure_loops::measure_pair;

// The font, and the kernel of the benchmark's argument; false when the
// processor lacks it.
bool prepare(benchmark::State& state)
{
    const Kernel kernel = static_cast<Kernel>(state.range(0));
    if (!kernel_available(kernel)) {
        state.SkipWithError("kernel not available on this processor");
        return false;
    }
    bench_font::install();
    ocr.kernel = kernel;
    return true;
}

constexpr int kPairReference = 40;

// The pairs of one reference with every candidate in turn, as BM_Pair
// takes them; seconds a pair.
double table_pair_seconds()
{
    return measure_loops::with_kernel(Kernel::table, [] {
        int u = 0;
        return bench_anchor::seconds_per_call(
            [&u] {
                benchmark::DoNotOptimize(measure_pair(ocr.font.slots[kPairReference], ocr.font.slots[u]));
                u = u + 1 == bench_font::kReferences ? 0 : u + 1;
            },
            4 * bench_font::kReferences);
    });
}

// table_x: how many times faster than the table method in this run.
void BM_Pair(benchmark::State& state)
{
    if (!prepare(state)) return;
    const double table = table_pair_seconds();
    const ReferenceRecord& reference = ocr.font.slots[kPairReference];
    int u = 0;
    const bench_anchor::LoopTimer timer;
    for (auto _ : state) {
        benchmark::DoNotOptimize(measure_pair(reference, ocr.font.slots[u]));
        u = u + 1 == bench_font::kReferences ? 0 : u + 1;
    }
    bench_anchor::times_faster(state, "table_x", table, timer.seconds_per_iteration(state));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Pair)->ArgName("kernel")->DenseRange(0, 4);

void BM_Matrix(benchmark::State& state)
{
    if (!prepare(state)) return;
    const double table = measure_loops::with_kernel(Kernel::table, [] {
        return bench_anchor::seconds_per_call([] { benchmark::DoNotOptimize(measure_loops::matrix()); }, 1);
    });
    const bench_anchor::LoopTimer timer;
    for (auto _ : state) benchmark::DoNotOptimize(measure_loops::matrix());
    bench_anchor::times_faster(state, "table_x", table, timer.seconds_per_iteration(state));
    state.SetItemsProcessed(state.iterations() * bench_font::kReferences * bench_font::kReferences);
}
BENCHMARK(BM_Matrix)->ArgName("kernel")->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The pieces of a pair on their own.
void BM_LoadSample(benchmark::State& state)
{
    if (!prepare(state)) return;
    int u = 0;
    for (auto _ : state) {
        load_record_as_sample(ocr.font.slots[u]);
        benchmark::ClobberMemory();
        u = u + 1 == bench_font::kReferences ? 0 : u + 1;
    }
}
BENCHMARK(BM_LoadSample)
    ->ArgName("kernel")
    ->Arg(static_cast<int>(Kernel::table))
    ->Arg(static_cast<int>(Kernel::avx2))
    ->Arg(static_cast<int>(Kernel::avx512));

void BM_CompareSampleSide(benchmark::State& state)
{
    if (!prepare(state)) return;
    load_record_as_sample(ocr.font.slots[7]);
    const uint8_t code = ocr.font.slots[40].code;
    for (auto _ : state) {
        ocr_compare(code, kSampleSide, nullptr, nullptr);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CompareSampleSide)->ArgName("kernel")->DenseRange(0, 4);

void BM_CompareReferenceSide(benchmark::State& state)
{
    if (!prepare(state)) return;
    load_record_as_sample(ocr.font.slots[7]);
    const uint8_t code = ocr.font.slots[40].code;
    for (auto _ : state) {
        ocr_compare(code, kReferenceSide, nullptr, nullptr);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CompareReferenceSide)->ArgName("kernel")->DenseRange(0, 4);

}  // namespace
