// Speed of the measurement as the evaluations use it, on a realistic font
// of 113 references: one pair (load the candidate as the sample, reference
// side, sample side, nine positions, the smallest sum), and the whole
// 113 x 113 error matrix. The *_Kernel variants run the same work through
// one chosen counting kernel, so the table method can be compared.
#include <benchmark/benchmark.h>

#include "bench/ocr/bench_font.h"
#include "ocr/measure_kernels.h"
#include "ocr/ocr.h"
#include "ocr/sample.h"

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
        if (sum < best) best = sum;
    }
    return static_cast<uint8_t>(best);
}

uint8_t measure_pair(const ReferenceRecord& reference, const ReferenceRecord& candidate)
{
    load_record_as_sample(candidate);
    ocr_compare(reference.code, kReferenceSide, nullptr, nullptr);
    uint8_t saved[9];
    for (int p = 0; p < 9; ++p) saved[p] = ocr.position_errors[p];
    ocr_compare(reference.code, kSampleSide, nullptr, nullptr);
    return total_error(saved);
}

void BM_Pair(benchmark::State& state)
{
    bench_font::install();
    const ReferenceRecord& reference = ocr.font.slots[40];
    int u = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(measure_pair(reference, ocr.font.slots[u]));
        u = u + 1 == bench_font::kReferences ? 0 : u + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Pair);

void BM_Matrix(benchmark::State& state)
{
    bench_font::install();
    for (auto _ : state) {
        unsigned sum = 0;
        for (int r = 0; r < bench_font::kReferences; ++r) {
            for (int u = 0; u < bench_font::kReferences; ++u) sum += measure_pair(ocr.font.slots[r], ocr.font.slots[u]);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * bench_font::kReferences * bench_font::kReferences);
}
BENCHMARK(BM_Matrix)->Unit(benchmark::kMillisecond);

// The pieces of a pair on their own.
void BM_LoadSample(benchmark::State& state)
{
    bench_font::install();
    int u = 0;
    for (auto _ : state) {
        load_record_as_sample(ocr.font.slots[u]);
        benchmark::ClobberMemory();
        u = u + 1 == bench_font::kReferences ? 0 : u + 1;
    }
}
BENCHMARK(BM_LoadSample);

void BM_CompareOneSide(benchmark::State& state)
{
    bench_font::install();
    load_record_as_sample(ocr.font.slots[7]);
    const uint8_t side = static_cast<uint8_t>(state.range(0));
    const uint8_t code = ocr.font.slots[40].code;
    for (auto _ : state) {
        ocr_compare(code, side, nullptr, nullptr);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CompareOneSide)->Arg(kSampleSide)->Arg(kReferenceSide);

// A pair through one kernel: the counting alone differs from BM_Pair.
uint8_t kernel_pair(Kernel kernel, const ReferenceRecord& reference, const uint32_t* dilated_reference,
                    const ReferenceRecord& candidate)
{
    load_record_as_sample(candidate);
    const uint8_t limit = reference.hi_error_abort;
    const Band reference_rows = reference_band(reference);
    const SampleImage& sample = ocr.sample;
    const Band sample_rows{sample.rows, sample.leading_empty_rows,
                           static_cast<uint8_t>(sample.row_count - sample.leading_empty_rows), dilated_reference};
    unsigned best = 255;
    if (kernel == Kernel::table) {
        for (uint8_t p = 0; p < 9; ++p) {
            const ErrorCount a = count_errors_table(p, kReferenceSide, reference_rows, limit);
            const ErrorCount b = count_errors_table(p, kSampleSide, sample_rows, limit);
            const unsigned sum = (a.aborted ? 254u : a.errors) + (b.aborted ? 254u : b.errors);
            if (sum < best) best = sum;
        }
    } else {
        uint16_t a[9], b[9];
        band_totals(kernel, kReferenceSide, reference_rows, a);
        band_totals(kernel, kSampleSide, sample_rows, b);
        for (uint8_t p = 0; p < 9; ++p) {
            const ErrorCount ea = band_outcome(a[p], limit), eb = band_outcome(b[p], limit);
            const unsigned sum = (ea.aborted ? 254u : ea.errors) + (eb.aborted ? 254u : eb.errors);
            if (sum < best) best = sum;
        }
    }
    return static_cast<uint8_t>(best);
}

void BM_PairKernel(benchmark::State& state)
{
    const Kernel kernel = static_cast<Kernel>(state.range(0));
    if (!kernel_available(kernel)) {
        state.SkipWithError("kernel not available");
        return;
    }
    bench_font::install();
    const ReferenceRecord& reference = ocr.font.slots[40];
    uint32_t dilated[34];
    dilate_rows(reference.bitmap, 32, dilated);
    int u = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kernel_pair(kernel, reference, dilated, ocr.font.slots[u]));
        u = u + 1 == bench_font::kReferences ? 0 : u + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PairKernel)
    ->ArgName("kernel")
    ->Arg(static_cast<int>(Kernel::table))
    ->Arg(static_cast<int>(Kernel::scalar))
    ->Arg(static_cast<int>(Kernel::popcnt))
    ->Arg(static_cast<int>(Kernel::avx2));

void BM_MatrixKernel(benchmark::State& state)
{
    const Kernel kernel = static_cast<Kernel>(state.range(0));
    if (!kernel_available(kernel)) {
        state.SkipWithError("kernel not available");
        return;
    }
    bench_font::install();
    for (auto _ : state) {
        unsigned sum = 0;
        for (int r = 0; r < bench_font::kReferences; ++r) {
            uint32_t dilated[34];
            dilate_rows(ocr.font.slots[r].bitmap, 32, dilated);
            for (int u = 0; u < bench_font::kReferences; ++u) {
                sum += kernel_pair(kernel, ocr.font.slots[r], dilated, ocr.font.slots[u]);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_MatrixKernel)
    ->ArgName("kernel")
    ->Arg(static_cast<int>(Kernel::table))
    ->Arg(static_cast<int>(Kernel::popcnt))
    ->Arg(static_cast<int>(Kernel::avx2))
    ->Unit(benchmark::kMillisecond);

}  // namespace
