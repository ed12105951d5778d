// The pixels that keep a frame apart from a reference, counted from rows
// moved once for every position, against the count row by row at each
// position it replaced, kept here as it was: ink on every edge of the frame
// and of the reference, sparse and dense, counts the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>

#include "tools/ocrpage/frame_distance.h"
#include "tools/ocrpage/look_alikes.h"

namespace {

uint32_t plain_shifted(const SampleFrame& f, int32_t y, int32_t dx)
{
    if (y < 0 || y >= kFrameSide) return 0;
    return dx >= 0 ? f.rows[y] << dx : f.rows[y] >> -dx;
}

int plain_pixels_apart(const SampleFrame& frame, const ReferenceRecord& ref)
{
    int best = kFrameSide * kFrameSide;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            int differ = 0;
            for (int32_t y = 0; y < kFrameSide; ++y) {
                const uint32_t f = plain_shifted(frame, y - dy, dx), r = ref.bitmap[y];
                differ += std::popcount(f ^ r);
                const uint32_t near_r = r | r << 1 | r >> 1 | (y > 0 ? ref.bitmap[y - 1] : 0) |
                                        (y + 1 < kFrameSide ? ref.bitmap[y + 1] : 0);
                const uint32_t near_f = f | f << 1 | f >> 1 | plain_shifted(frame, y - 1 - dy, dx) |
                                        plain_shifted(frame, y + 1 - dy, dx);
                differ += 16 * (std::popcount(f & ~near_r) + std::popcount(r & ~near_f));
            }
            best = std::min(best, differ);
        }
    return best;
}

TEST(OcrpagePixelsApart, AsCountedAtEachPosition)
{
    std::mt19937 random(9);
    for (int trial = 0; trial < 3000; ++trial) {
        SampleFrame frame;
        ReferenceRecord ref{};
        const unsigned density = random() % 4;
        for (int y = 0; y < kFrameSide; ++y) {
            uint32_t f = static_cast<uint32_t>(random()), r = static_cast<uint32_t>(random());
            for (unsigned k = 0; k < density; ++k) f &= static_cast<uint32_t>(random()), r &= static_cast<uint32_t>(random());
            // Some rows whole, some empty, the edge rows often inked.
            if (trial % 7 == 0 && (y == 0 || y == kFrameSide - 1)) f = ~0u;
            if (trial % 5 == 0 && (y == 0 || y == kFrameSide - 1)) r |= 0x80000001u;
            frame.rows[y] = trial % 11 == 0 && y % 3 == 0 ? 0 : f;
            ref.bitmap[y] = r;
        }
        ASSERT_EQ(pixels_apart(frame, ref), plain_pixels_apart(frame, ref)) << trial;
    }
}

}  // namespace
