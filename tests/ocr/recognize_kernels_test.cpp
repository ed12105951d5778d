// The recognition search gives the table method's results with every
// counting kernel: the same outcome, record, best match and search marks,
// search after search of a sample, with and without the family test.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/ocr/bench_font.h"
#include "ocr/measure_kernels.h"
#include "ocr/ocr.h"

namespace {

// What a run of searches leaves behind, step by step.
struct Trace {
    std::vector<uint32_t> steps;
    bool operator==(const Trace&) const = default;
};

void note(Trace& trace, bool accepted, uint16_t record)
{
    trace.steps.push_back(uint32_t{accepted} << 31 | uint32_t{record} << 8 | ocr.best.match_error);
    trace.steps.push_back(uint32_t{ocr.best.match_code} << 16 | ocr.best.match_record);
    uint32_t marks = 0;
    for (int i = 0; i < bench_font::kReferences; ++i) marks = marks * 31 + (ocr.font.slots[i].flags & kSearchMarks);
    trace.steps.push_back(marks);
}

// The sample loaded, then searches as a reader makes them: from the first
// record, on after each accepted one, and once more passing over the tried
// records without the family test.
Trace searches(const uint32_t sample[32], uint8_t position)
{
    Trace trace;
    ocr_load_sample(reinterpret_cast<const uint8_t*>(sample), 0, 32, 32, 4);
    uint8_t start = 0;
    for (int step = 0; step < 4; ++step) {
        uint16_t record = kNoRecord;
        const bool accepted = ocr_recognize(start, 0, position, &record);
        note(trace, accepted, record);
        if (!accepted) break;
        start = ocr_record(record).code;
    }
    for (int step = 0; step < 2; ++step) {
        uint16_t record = kNoRecord;
        note(trace, ocr_recognize(0, 1, position, &record), record);
    }
    return trace;
}

struct Random {
    uint64_t state;
    uint32_t next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 32);
    }
};

// The realistic font with its limits spread so that searches accept, abort
// and run to the end, with some bands moved off their ink (rows with ink
// outside the band must not count) or past the frame's last row, and some
// ink in the edge columns, which a shift pushes out of the frame.
void install_font(Random& random)
{
    ASSERT_TRUE(bench_font::install());
    for (int i = 0; i < bench_font::kReferences; ++i) {
        ReferenceRecord& r = ocr.font.slots[i];
        r.hi_error_abort = static_cast<uint8_t>(random.next() % 120);
        r.accept_limit = static_cast<uint8_t>(random.next() % 40);
        switch (random.next() % 6) {
        case 0:
            r.top_offset = static_cast<uint8_t>(4 * (random.next() % 34));
            r.ink_height = static_cast<uint8_t>(random.next() % 36);
            break;
        case 1:
            r.ink_height = static_cast<uint8_t>(r.ink_height > 3 ? r.ink_height - 3 : 0);
            break;
        case 2:
            for (uint32_t& row : r.bitmap) row |= random.next() & 0x80000001u;
            break;
        default:
            break;
        }
        if (random.next() % 4 == 0) r.zone_low ^= static_cast<uint16_t>(1u << (random.next() % 16));
    }
}

// A reference's bitmap moved, with some pixels flipped.
void sample_of(Random& random, uint32_t sample[32])
{
    const ReferenceRecord& r = ocr.font.slots[random.next() % bench_font::kReferences];
    const int right = static_cast<int>(random.next() % 3), down = static_cast<int>(random.next() % 3);
    for (int y = 0; y < 32; ++y) sample[y] = y >= down ? r.bitmap[y - down] << right : 0;
    for (int flips = static_cast<int>(random.next() % 12); flips > 0; --flips) {
        sample[random.next() % 32] ^= 1u << (random.next() % 32);
    }
    if (random.next() % 3 == 0) {
        for (int y = 0; y < 32; ++y) sample[y] |= random.next() & 0x80000001u;
    }
}

TEST(RecognizeKernelsTest, SearchesFollowTheTableMethod)
{
    Random random{2024};
    for (int font = 0; font < 6; ++font) {
        install_font(random);
        if (HasFatalFailure()) return;
        const Kernel fastest = ocr.kernel;
        for (int s = 0; s < 12; ++s) {
            uint32_t sample[32];
            sample_of(random, sample);
            for (uint8_t position = 0; position < 9; ++position) {
                SCOPED_TRACE(font * 10000 + s * 10 + position);
                ocr.kernel = Kernel::table;
                const Trace expected = searches(sample, position);
                for (Kernel kernel : {Kernel::scalar, Kernel::popcnt, Kernel::avx2, Kernel::avx512, fastest}) {
                    if (!kernel_available(kernel)) continue;
                    ocr.kernel = kernel;
                    ASSERT_TRUE(searches(sample, position) == expected) << "kernel " << int(kernel);
                }
                ocr.kernel = fastest;
            }
        }
    }
}

}  // namespace
