/*
 * Finds which references of the loaded font nearly match a given one, and uses them to change or
 * question a match by comparing pixels. A slot's list is searched for on the first request and
 * then kept in the table, from which the later decisions work. The lists hold for one font only,
 * so a table must be emptied with forget_look_alikes before it serves another.
 */
#include "tools/ocrpage/look_alikes.h"

#include <algorithm>
#include <cstdlib>

#include "ocr/ocr.h"
#include "tools/ocrpage/char_kinds.h"
#include "tools/ocrpage/frame_distance.h"
#include "tools/ocrpage/reading_font.h"
#include "tools/ocrpage/recognize_frame.h"

namespace {

bool other_kinds(uint8_t a, uint8_t b)
{
    return (is_digit(a) && is_letter(b)) || (is_letter(a) && is_digit(b));
}

// The nearest kMostLookAlikes are kept, nearest first: a face's round
// shapes can have more look-alikes than that, and the far ones tell least.
void keep_nearest(LookAlikeTable* table, uint16_t slot, uint16_t other, int total, int* totals)
{
    // totals runs parallel to others. With totals of 3, 7 and 9, a 5 moves the 9 and the 7 up and
    // takes place 1. In a full list the last entry drops out, unless the candidate is no nearer
    // than it.
    uint8_t& n = table->count[slot];
    uint16_t* others = table->other[slot];
    int i = n < LookAlikeTable::kMostLookAlikes ? n++ : n;
    if (i == LookAlikeTable::kMostLookAlikes) {
        if (total >= totals[i - 1]) return;
        --i;
    }
    for (; i > 0 && totals[i - 1] > total; --i) {
        others[i] = others[i - 1];
        totals[i] = totals[i - 1];
    }
    others[i] = other;
    totals[i] = total;
}

void find_look_alikes(LookAlikeTable* table, uint16_t slot)
{
    table->known[slot] = true;
    table->count[slot] = 0;
    table->same_drawing[slot] = kNoRecord;
    const ReferenceRecord& a = ocr_record(slot);
    const int ink_a = reference_ink_of(&table->inks, slot);
    const InkCounts counts_a = reference_counts_of(slot);
    const BestMatch saved = ocr.best;
    int totals[LookAlikeTable::kMostLookAlikes] = {};
    for (uint16_t o = 0; o < ocr.record_count; ++o) {
        const ReferenceRecord& b = ocr_record(o);
        // Only the record that the engine finds for a code counts, so a second record of one code
        // adds no look-alike.
        if (o == slot || ocr_find_reference(b.code) != o || b.code == a.code) continue;
        if (std::abs(a.ink_height - b.ink_height) >= 2 || std::abs(a.ink_width - b.ink_width) >= 2) continue;
        // Shapes whose ink differs by a quarter are never this near; measuring
        // them would cost a pair each.
        const int ink_b = reference_ink_of(&table->inks, o);
        if (std::abs(ink_a - ink_b) * 4 > std::max(ink_a, ink_b)) continue;
        if (pair_total_above(counts_a, sample_counts_of(&table->samples, o), kLookAlikeTotal)) continue;
        ocr_load_sample(reinterpret_cast<const uint8_t*>(b.bitmap), 0, 32, kFrameSide, 4);
        ocr.best.match_error = 0xFF;
        const int total = pair_total(slot);
        if (total > kLookAlikeTotal) continue;
        keep_nearest(table, slot, o, total, totals);
        SampleFrame drawn;
        std::copy(std::begin(a.bitmap), std::end(a.bitmap), drawn.rows);
        // The first such record in slot order is kept, not the nearest, and it counts even when
        // the list had no room for it.
        if (table->same_drawing[slot] == kNoRecord && other_kinds(a.code, b.code) &&
            pixels_apart(drawn, b) <= kSameDrawingPixels * kFarWeight)
            table->same_drawing[slot] = o;
    }
    // The search overwrote the engine's best match for each pair; the caller's own is put back.
    ocr.best = saved;
}

}  // namespace

void forget_look_alikes(LookAlikeTable* table)
{
    *table = LookAlikeTable{};
}

uint8_t look_alikes_of(LookAlikeTable* table, uint16_t slot, const uint16_t** others)
{
    // Returns before others is set, so callers must look at the count first.
    if (slot >= kWholeSlots) return 0;
    if (!table->known[slot]) find_look_alikes(table, slot);
    *others = table->other[slot];
    return table->count[slot];
}

uint16_t same_drawing_of(LookAlikeTable* table, uint16_t slot)
{
    const uint16_t* others = nullptr;
    // This call also fills the slot's entry and turns away a slot past the table before
    // same_drawing is indexed.
    if (look_alikes_of(table, slot, &others) == 0) return kNoRecord;
    return table->same_drawing[slot];
}

uint16_t look_alike_by_pixels(LookAlikeTable* table, uint16_t slot, const SampleFrame& frame)
{
    const uint16_t* others = nullptr;
    const uint8_t n = look_alikes_of(table, slot, &others);
    if (n == 0) return slot;
    const int own = pixels_apart(frame, ocr_record(slot));
    uint16_t best = slot;
    int best_apart = own;
    for (uint8_t i = 0; i < n; ++i) {
        const int apart = pixels_apart(frame, ocr_record(others[i]));
        if (apart < best_apart) best = others[i], best_apart = apart;
    }
    // A change needs a clear gain: where own / 6 is the larger margin, an own distance of 120
    // calls for a look-alike at 100 or less.
    return own - best_apart >= std::max(kLeastPixelsApart, own / 6) ? best : slot;
}

uint16_t look_alike_pixels_leave_open(LookAlikeTable* table, uint16_t slot, const SampleFrame& frame)
{
    const uint16_t* others = nullptr;
    const uint8_t n = look_alikes_of(table, slot, &others);
    if (n == 0) return kNoRecord;
    const int own = pixels_apart(frame, ocr_record(slot));
    const int margin = std::max(kLeastPixelsApart, own / 6);
    uint16_t best = kNoRecord;
    // Starting here sets the upper limit: with own 120 and a margin of 20, distances from 101 to
    // 139 leave the match open. At 100 or less look_alike_by_pixels can change the match itself.
    int best_apart = own + margin;
    for (uint8_t i = 0; i < n; ++i) {
        if (!other_kinds(ocr_record(slot).code, ocr_record(others[i]).code)) continue;
        const int apart = pixels_apart(frame, ocr_record(others[i]));
        if (apart > own - margin && apart < best_apart) best = others[i], best_apart = apart;
    }
    return best;
}
