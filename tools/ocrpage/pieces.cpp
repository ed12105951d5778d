// Pieces of references.
#include "tools/ocrpage/pieces.h"

#include "ocr/ocr.h"
#include "tools/ocrpage/recognize_frame.h"

// Each piece grows from its first pixel a row at a time, a whole row's
// bits at once, until it stops growing.
int count_pieces(const uint32_t* rows)
{
    uint32_t left[32];
    for (int y = 0; y < 32; ++y) left[y] = rows[y];
    int pieces = 0;
    for (int y = 0; y < 32; ++y)
        while (left[y] != 0) {
            ++pieces;
            uint32_t piece[32] = {};
            // A word ANDed with its two's complement negation keeps only its lowest set bit:
            // 0b0110 gives 0b0010, the row's leftmost pixel still left.
            piece[y] = left[y] & (~left[y] + 1);
            for (bool grew = true; grew;) {
                grew = false;
                for (int r = 0; r < 32; ++r) {
                    uint32_t near = piece[r];
                    if (r > 0) near |= piece[r - 1];
                    if (r < 31) near |= piece[r + 1];
                    // The shifts add the diagonal and side neighbours, and the mask confines
                    // growth to ink. Bits shifted past either end of a row are lost, so ink never
                    // joins across the edges.
                    const uint32_t reached = (near | near << 1 | near >> 1) & left[r];
                    if (reached != piece[r]) piece[r] = reached, grew = true;
                }
            }
            for (int r = 0; r < 32; ++r) left[r] &= ~piece[r];
        }
    return pieces;
}

int pieces_of(PieceCounts* counts, uint16_t slot)
{
    if (slot >= kWholeSlots) return 0;
    int8_t& kept = counts->plus_one[slot];
    // A blank bitmap is kept as 1, so it is not counted again. The counts go by slot and hold only
    // while the slots keep their references.
    if (kept == 0) kept = static_cast<int8_t>(count_pieces(ocr_record(slot).bitmap) + 1);
    return kept - 1;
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
        // A pair that fails totals 0x1FF and cannot win; on a tie the earlier slot stays.
        if (t < *total) best = slot, *total = t;
    }
    ocr.best = saved;
    return best;
}
