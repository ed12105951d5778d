// Twins of the font and what decides between them.
#include "tools/ocrpage/twins.h"

#include <bit>
#include <cmath>
#include <cstdlib>

#include "ocr/ocr.h"
#include "tools/ocrpage/char_kinds.h"
#include "tools/ocrpage/reading_font.h"
#include "tools/ocrpage/recognize_frame.h"
#include "tools/ocrpage/twin_depth.h"

namespace {

// Variants stand for one character and are meant to look alike.
bool variants(const ReferenceRecord& a, const ReferenceRecord& b)
{
    return (a.display_char != 0 && (a.display_char == b.display_char || a.display_char == b.code)) ||
           (b.display_char != 0 && b.display_char == a.code);
}

// Fills the slot's row of the table in slot order, stopping at kMostTwins; further twins are not
// recorded. The cheap tests on size and ink come first, as each pair measured needs a sample
// loaded.
void find_twins(TwinTable* table, uint16_t slot)
{
    table->known[slot] = true;
    table->count[slot] = 0;
    const ReferenceRecord& a = ocr_record(slot);
    const int ink_a = reference_ink_of(&table->inks, slot);
    const InkCounts counts_a = reference_counts_of(slot);
    // The measurements below overwrite the engine's best match, so it is put back at the end; the
    // loaded sample is not.
    const BestMatch saved = ocr.best;
    for (uint16_t other = 0; other < ocr.record_count && table->count[slot] < TwinTable::kMostTwins; ++other) {
        const ReferenceRecord& b = ocr_record(other);
        // Where several slots share a code, only the one the lookup returns can be a twin.
        if (other == slot || ocr_find_reference(b.code) != other || variants(a, b)) continue;
        const int dh = std::abs(a.ink_height - b.ink_height), dw = std::abs(a.ink_width - b.ink_width);
        if (dh < kTellingDifference && dw < kTellingDifference) continue;
        // Shapes whose size or ink differ this much are never within the
        // twin total; measuring them would cost a pair each.
        const int ink_b = reference_ink_of(&table->inks, other);
        // The ink may differ by a quarter of the larger count: 20 against 26 goes on (24 is not
        // over 26), 20 against 28 is dropped (32 is over 28).
        if (dh > 6 || dw > 6 || std::abs(ink_a - ink_b) * 4 > std::max(ink_a, ink_b)) continue;
        if (pair_total_above(counts_a, sample_counts_of(&table->samples, other), kTwinTotal)) continue;
        ocr_load_sample(reinterpret_cast<const uint8_t*>(b.bitmap), 0, 32, kFrameSide, 4);
        // Reset for each pair, so that the last pair's error does not carry over into this one.
        ocr.best.match_error = 0xFF;
        if (pair_total(slot) <= kTwinTotal) table->twin[slot][table->count[slot]++] = other;
    }
    ocr.best = saved;
}

bool other_kinds(uint8_t a, uint8_t b)
{
    return (is_digit(a) && is_letter(b)) || (is_letter(a) && is_digit(b));
}

}  // namespace

// The ink and sample counts go with the twins, since they too were taken from the old font.
void forget_twins(TwinTable* table)
{
    *table = TwinTable{};
}

uint8_t twins_of(TwinTable* table, uint16_t slot, const uint16_t** twins)
{
    // The table has no row for such a slot. *twins is left unset, so callers must look at the
    // count first.
    if (slot >= kWholeSlots) return 0;
    if (!table->known[slot]) find_twins(table, slot);
    *twins = table->twin[slot];
    return table->count[slot];
}

uint16_t twin_by_height(TwinTable* table, uint16_t slot, double height, const HeightFit& fit)
{
    const uint16_t* twins = nullptr;
    const uint8_t n = twins_of(table, slot, &twins);
    if (n == 0 || !(fit.rows_per_font_pixel > 0)) return slot;
    const double own = fit.predict(ocr_record(slot));
    uint16_t best = slot;
    double best_miss = std::abs(height - own);
    for (uint8_t i = 0; i < n; ++i) {
        if (foot_twins(ocr_record(slot), ocr_record(twins[i]))) continue;  // twin_by_depth tells them
        const double other = fit.predict(ocr_record(twins[i]));
        const double miss = std::abs(height - other);
        // With heights 30 and 32 predicted, the gain must pass 0.5: a character 31.2 rows tall
        // gains 0.4 and stays, one of 31.3 gains 0.6 and switches.
        if (miss < best_miss && (best != slot || best_miss - miss > 0.25 * std::abs(other - own)))
            best = twins[i], best_miss = miss;
    }
    return best;
}

double twin_place(TwinTable* table, uint16_t slot, double height, const HeightFit& fit, uint16_t* twin)
{
    *twin = kNoRecord;
    const uint16_t* twins = nullptr;
    const uint8_t n = twins_of(table, slot, &twins);
    if (n == 0 || !(fit.rows_per_font_pixel > 0)) return 0;
    const double own = fit.predict(ocr_record(slot));
    double place = 0, nearest = 0;
    for (uint8_t i = 0; i < n; ++i) {
        const double other = fit.predict(ocr_record(twins[i]));
        // Predictions under half a row apart would make the division below blow up small errors in
        // height.
        if (std::abs(other - own) < 0.5 || !other_kinds(ocr_record(slot).code, ocr_record(twins[i]).code)) continue;
        const double miss = std::abs(height - other);
        // The first twin that qualifies is taken whatever its miss; a later one must be strictly
        // nearer.
        if (*twin != kNoRecord && miss >= nearest) continue;
        *twin = twins[i], nearest = miss;
        // Not held to 0 to 1: with 30 and 32 predicted, a height of 33 gives 1.5 and one of 29
        // gives -0.5.
        place = (height - own) / (other - own);
    }
    return place;
}
