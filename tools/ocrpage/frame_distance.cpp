#include "tools/ocrpage/frame_distance.h"

#include <algorithm>
#include <bit>

#include "tools/ocrpage/popcount_clones.h"

OCRPAGE_POPCOUNT_CLONES int pixels_apart(const SampleFrame& frame, const ReferenceRecord& ref)
{
    // The frame moved across by dx (rows -1 and 32 empty, so that a move
    // down or up reads them) and the ink near each moved row, as each of
    // the nine positions reads them; and the ink near each reference row.
    uint32_t moved[3][kFrameSide + 2], near_moved[3][kFrameSide + 2];
    for (int dx = -1; dx <= 1; ++dx) {
        uint32_t* m = moved[dx + 1];
        m[0] = m[kFrameSide + 1] = 0;
        for (int32_t y = 0; y < kFrameSide; ++y) m[y + 1] = shifted_row(frame, y, dx);
        for (int32_t y = 0; y < kFrameSide; ++y)
            near_moved[dx + 1][y + 1] = m[y + 1] | m[y + 1] << 1 | m[y + 1] >> 1 | m[y] | m[y + 2];
        // Above and below the frame only the frame's edge row is near.
        near_moved[dx + 1][0] = m[1];
        near_moved[dx + 1][kFrameSide + 1] = m[kFrameSide];
    }
    uint32_t near_ref[kFrameSide];
    for (int32_t y = 0; y < kFrameSide; ++y) {
        const uint32_t r = ref.bitmap[y];
        near_ref[y] = r | r << 1 | r >> 1 | (y > 0 ? ref.bitmap[y - 1] : 0) | (y + 1 < kFrameSide ? ref.bitmap[y + 1] : 0);
    }
    int best = kFrameSide * kFrameSide;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            // Row y of the frame at this position is moved row y - dy, which
            // lies at index y - dy + 1 (0 and 33: outside the frame, empty).
            const uint32_t* m = moved[dx + 1] + 1 - dy;
            const uint32_t* near_m = near_moved[dx + 1] + 1 - dy;
            int differ = 0;
            for (int32_t y = 0; y < kFrameSide; ++y) {
                const uint32_t f = m[y], r = ref.bitmap[y];
                differ += std::popcount(f ^ r);
                differ += kFarWeight * (std::popcount(f & ~near_ref[y]) + std::popcount(r & ~near_m[y]));
            }
            best = std::min(best, differ);
        }
    return best;
}
