#include "tools/ocrpage/frame_distance.h"

#include <algorithm>
#include <bit>

#include "tools/ocrpage/popcount_clones.h"

OCRPAGE_POPCOUNT_CLONES int pixels_apart(const SampleFrame& frame, const ReferenceRecord& ref)
{
    int best = kFrameSide * kFrameSide;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            int differ = 0;
            for (int32_t y = 0; y < kFrameSide; ++y) {
                const uint32_t f = shifted_row(frame, y - dy, dx), r = ref.bitmap[y];
                differ += std::popcount(f ^ r);
                const uint32_t near_r = r | r << 1 | r >> 1 | (y > 0 ? ref.bitmap[y - 1] : 0) |
                                        (y + 1 < kFrameSide ? ref.bitmap[y + 1] : 0);
                const uint32_t near_f = f | f << 1 | f >> 1 | shifted_row(frame, y - 1 - dy, dx) |
                                        shifted_row(frame, y + 1 - dy, dx);
                differ += kFarWeight * (std::popcount(f & ~near_r) + std::popcount(r & ~near_f));
            }
            best = std::min(best, differ);
        }
    return best;
}
