// Pieces of references.
#include "tools/ocrpage/pieces.h"

#include "ocr/ocr.h"
#include "tools/ocrpage/recognize_frame.h"

namespace {

int count_pieces(const uint32_t* rows)
{
    uint32_t seen[32] = {};
    int pieces = 0;
    int stack_x[32 * 32], stack_y[32 * 32];
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            if (!((rows[y] >> x) & 1) || ((seen[y] >> x) & 1)) continue;
            ++pieces;
            int top = 0;
            stack_x[top] = x, stack_y[top] = y, ++top;
            seen[y] |= uint32_t{1} << x;
            while (top > 0) {
                --top;
                const int cx = stack_x[top], cy = stack_y[top];
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = cx + dx, ny = cy + dy;
                        if (nx < 0 || ny < 0 || nx >= 32 || ny >= 32) continue;
                        if (!((rows[ny] >> nx) & 1) || ((seen[ny] >> nx) & 1)) continue;
                        seen[ny] |= uint32_t{1} << nx;
                        stack_x[top] = nx, stack_y[top] = ny, ++top;
                    }
            }
        }
    return pieces;
}

}  // namespace

int pieces_of(PieceCounts* counts, uint16_t slot)
{
    if (slot >= kWholeSlots) return 0;
    if (counts->pieces[slot] < 0) counts->pieces[slot] = static_cast<int8_t>(count_pieces(ocr_record(slot).bitmap));
    return counts->pieces[slot];
}

uint16_t best_single_piece(PieceCounts* counts, int* total)
{
    const BestMatch saved = ocr.best;
    ocr.best.match_error = 0xFF;
    uint16_t best = kNoRecord;
    *total = 0x1FF;
    for (uint16_t slot = 0; slot < ocr.record_count; ++slot) {
        if (ocr_find_reference(ocr_record(slot).code) != slot || pieces_of(counts, slot) != 1) continue;
        const int t = pair_total(slot);
        if (t < *total) best = slot, *total = t;
    }
    ocr.best = saved;
    return best;
}
