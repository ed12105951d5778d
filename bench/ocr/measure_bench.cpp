// Speed of the measurement as the evaluations use it, on a realistic font
// of 113 references: one pair (load the candidate as the sample, reference
// side, sample side, nine positions, the smallest sum of the two sides),
// and the whole 113 x 113 error matrix. Each runs with every counting
// kernel the processor has: 0 the popcount-table method, 1 scalar whole
// rows, 2 POPCNT, 3 AVX2, 4 AVX-512 (a fresh engine takes the fastest).
#include <benchmark/benchmark.h>

#include "bench/ocr/bench_font.h"
#include "ocr/measure.h"
#include "ocr/measure_kernels.h"
#include "ocr/ocr.h"

namespace {

void load_record_as_sample(const ReferenceRecord& record)
{
    ocr_load_sample(reinterpret_cast<const uint8_t*>(record.bitmap), 0, 32, 32, 4);
}

// The smallest sum of the two sides at one position; a sum above 255 does
// not count.
uint8_t total_error(const uint8_t reference_side[9])
{
    unsigned best = 255;
    for (int p = 0; p < 9; ++p) {
        const unsigned sum = unsigned{reference_side[p]} + ocr.position_errors[p];
        best = sum < best ? sum : best;
    }
    return static_cast<uint8_t>(best);
}

// As the evaluations and the derivation measure a pair: both sides in one
// call.
uint8_t measure_pair(const ReferenceRecord& reference, const ReferenceRecord& candidate)
{
    load_record_as_sample(candidate);
    uint8_t saved[9];
    compare_both_sides(reference.code, saved);
    return total_error(saved);
}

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

void BM_Pair(benchmark::State& state)
{
    if (!prepare(state)) return;
    const ReferenceRecord& reference = ocr.font.slots[40];
    int u = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(measure_pair(reference, ocr.font.slots[u]));
        u = u + 1 == bench_font::kReferences ? 0 : u + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Pair)->ArgName("kernel")->DenseRange(0, 4);

void BM_Matrix(benchmark::State& state)
{
    if (!prepare(state)) return;
    for (auto _ : state) {
        unsigned sum = 0;
        for (int r = 0; r < bench_font::kReferences; ++r) {
            for (int u = 0; u < bench_font::kReferences; ++u) sum += measure_pair(ocr.font.slots[r], ocr.font.slots[u]);
        }
        benchmark::DoNotOptimize(sum);
    }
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
BENCHMARK(BM_LoadSample)->ArgName("kernel")->Arg(static_cast<int>(Kernel::table))->Arg(static_cast<int>(Kernel::avx2));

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
