// Speed of the measurement as the evaluations use it, on a realistic font
// of 113 references: one pair (load the candidate as the sample, reference
// side, sample side, nine positions, the smallest sum of the two sides),
// and the whole 113 x 113 error matrix (each candidate loaded once). Each
// runs with every counting kernel the processor has: 0 the popcount-table
// method, 1 scalar whole rows, 2 POPCNT, 3 AVX2, 4 AVX-512 (a fresh engine
// takes the fastest); table_x is how many times faster than the table
// method, both timed alike in alternating rounds of the same run.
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

// The pairs of one reference with every candidate in turn.
struct PairWalk {
    int u = 0;
    void operator()()
    {
        benchmark::DoNotOptimize(measure_pair(ocr.font.slots[kPairReference], ocr.font.slots[u]));
        u = u + 1 == bench_font::kReferences ? 0 : u + 1;
    }
};

// Work with the benchmark's kernel against the same work counted by the
// table method: table_x, how many times faster, both timed alike in the
// same run.
template <class Work>
void against_table(benchmark::State& state, Work work, int64_t calls, int64_t table_calls)
{
    const Kernel kernel = ocr.kernel;
    const auto with = [](Kernel k, Work& w) {
        ocr.kernel = k;
        reset_dilated_reference();
        w();
    };
    Work own = work, table = work;
    const bench_anchor::Pair t = bench_anchor::seconds_alike([&] { with(kernel, own); }, calls,
                                                             [&] { with(Kernel::table, table); }, table_calls);
    ocr.kernel = kernel;
    reset_dilated_reference();
    bench_anchor::times_faster(state, "table_x", t.anchor, t.own);
}

void BM_Pair(benchmark::State& state)
{
    if (!prepare(state)) return;
    PairWalk walk;
    for (auto _ : state) walk();
    against_table(state, PairWalk{}, 40 * bench_font::kReferences, 2 * bench_font::kReferences);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Pair)->ArgName("kernel")->DenseRange(0, 4);

void BM_Matrix(benchmark::State& state)
{
    if (!prepare(state)) return;
    const auto matrix = [] { benchmark::DoNotOptimize(measure_loops::matrix()); };
    for (auto _ : state) matrix();
    against_table(state, matrix, 2, 1);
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

// Both sides in one call, the sample loaded once, the references in turn:
// a matrix entry without its pairing.
void BM_CompareBothSides(benchmark::State& state)
{
    if (!prepare(state)) return;
    load_record_as_sample(ocr.font.slots[7]);
    uint8_t reference_side[9];
    int r = 0;
    for (auto _ : state) {
        compare_both_sides(ocr.font.slots[r].code, reference_side);
        benchmark::ClobberMemory();
        r = r + 1 == bench_font::kReferences ? 0 : r + 1;
    }
}
BENCHMARK(BM_CompareBothSides)->ArgName("kernel")->DenseRange(0, 4);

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
