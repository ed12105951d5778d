// Recognition search over the 113-reference font: a typical search that
// stops at the sample's own reference, searches that walk the whole font,
// and the worst case in which every record is measured. Each is set
// against the same search counted by the table method (table_x).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/anchor.h"
#include "bench/ocr/bench_font.h"
#include "ocr/engine.h"
#include "ocr/ocr.h"

namespace {

constexpr int kMiddle = 56;  // a reference halfway down the font
constexpr int kShifted = 14; // moved two columns and a row, it matches nothing

void load_reference(int slot, int right = 0, int down = 0)
{
    uint32_t rows[32] = {};
    for (int y = down; y < 32; ++y) rows[y] = ocr.font.slots[slot].bitmap[y - down] << right;
    ocr_load_sample(reinterpret_cast<const uint8_t*>(rows), 0, 32, 32, 4);
}

bool search_once(uint8_t skip_tried, uint16_t* record)
{
    ocr.best = BestMatch{0, 0xFF, kNoRecord};
    const bool ok = ocr_recognize(0, skip_tried, 0, record);
    benchmark::DoNotOptimize(*record);
    return ok;
}

// One search for the loaded sample, as if it had just been loaded: only
// BestMatch is reset, so the sample's preparation is not timed. table_x:
// how many times faster than the same search counted by the table method,
// both timed alike in alternating rounds of the same run.
void search(benchmark::State& state, uint8_t skip_tried, bool accepted)
{
    uint16_t record = kNoRecord;
    bool ok = false;
    for (auto _ : state) ok = search_once(skip_tried, &record);
    const Kernel kernel = ocr.kernel;
    const bench_anchor::Pair t = bench_anchor::seconds_alike(
        [&] {
            ocr.kernel = kernel;
            search_once(skip_tried, &record);
        },
        2000,
        [&] {
            ocr.kernel = Kernel::table;
            search_once(skip_tried, &record);
        },
        2000);
    ocr.kernel = kernel;
    bench_anchor::times_faster(state, "table_x", t.anchor, t.own);
    if (ok != accepted) state.SkipWithError("the search did not end as expected");
}

void BM_RecognizeOwnBitmap(benchmark::State& state)
{
    if (!bench_font::install()) return state.SkipWithError("font not accepted");
    load_reference(kMiddle);
    search(state, 0, true);
}
BENCHMARK(BM_RecognizeOwnBitmap);

void BM_RecognizeNoMatchWholeFont(benchmark::State& state)
{
    if (!bench_font::install()) return state.SkipWithError("font not accepted");
    load_reference(kShifted, 2, 1);
    search(state, 0, false);
}
BENCHMARK(BM_RecognizeNoMatchWholeFont);

// No family test: all 113 records are measured, each against a falling
// abort limit.
void BM_RecognizeEveryRecordMeasured(benchmark::State& state)
{
    if (!bench_font::install()) return state.SkipWithError("font not accepted");
    load_reference(kShifted, 2, 1);
    search(state, 1, false);
}
BENCHMARK(BM_RecognizeEveryRecordMeasured);

// Every reference's own bitmap in turn, sample preparation included.
void BM_LoadAndRecognizeEachReference(benchmark::State& state)
{
    if (!bench_font::install()) return state.SkipWithError("font not accepted");
    int slot = 0;
    uint16_t record = kNoRecord;
    for (auto _ : state) {
        ocr_load_sample(reinterpret_cast<const uint8_t*>(ocr.font.slots[slot].bitmap), 0, 32, 32, 4);
        ocr_recognize(0, 0, 0, &record);
        benchmark::DoNotOptimize(record);
        slot = slot + 1 == bench_font::kReferences ? 0 : slot + 1;
    }
}
BENCHMARK(BM_LoadAndRecognizeEachReference);

}  // namespace
