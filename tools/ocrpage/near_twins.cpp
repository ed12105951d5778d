// Near twins of the font.
#include "tools/ocrpage/near_twins.h"

#include <algorithm>
#include <cstdlib>

#include "ocr/ocr.h"
#include "tools/ocrpage/char_kinds.h"
#include "tools/ocrpage/frame_distance.h"
#include "tools/ocrpage/look_alikes.h"
#include "tools/ocrpage/recognize_frame.h"

namespace {

// Heights that differ by a pixel are within what resampling and the scan's
// stroke weight move.
constexpr int kTellingRows = 2;

bool other_kinds(uint8_t a, uint8_t b)
{
    return (is_digit(a) && is_letter(b)) || (is_letter(a) && is_digit(b));
}

// Fills the slot's entry in record order, so once kMostNearTwins are found later records are not
// looked at, even nearer ones. References are loaded as the engine's sample along the way;
// ocr.best is put back at the end, the sample is not.
void find_near_twins(NearTwinTable* table, uint16_t slot)
{
    table->known[slot] = true;
    table->count[slot] = 0;
    const ReferenceRecord& a = ocr_record(slot);
    const int ink_a = reference_ink_of(&table->inks, slot);
    const BestMatch saved = ocr.best;
    for (uint16_t other = 0; other < ocr.record_count && table->count[slot] < NearTwinTable::kMostNearTwins;
         ++other) {
        const ReferenceRecord& b = ocr_record(other);
        // Of several records with one code only the one the lookup returns is taken, so a code is
        // listed once.
        if (other == slot || ocr_find_reference(b.code) != other || !other_kinds(a.code, b.code)) continue;
        const int dh = std::abs(a.ink_height - b.ink_height), dw = std::abs(a.ink_width - b.ink_width);
        // A twin must differ by 2 to 6 rows: with less, height could not tell the two apart.
        if (dh < kTellingRows || dh > 6 || dw > 6) continue;
        // Shapes whose ink differs by a quarter are never this near;
        // measuring them would cost a pair each.
        const int ink_b = reference_ink_of(&table->inks, other);
        // In whole numbers: inks 100 and 80 give 80 against 100 and stay, 100 and 70 give 120 and
        // are skipped.
        if (std::abs(ink_a - ink_b) * 4 > std::max(ink_a, ink_b)) continue;
        ocr_load_sample(reinterpret_cast<const uint8_t*>(b.bitmap), 0, 32, kFrameSide, 4);
        ocr.best.match_error = 0xFF;
        const int total = pair_total(slot);
        // Pairs at or below kTwinTotal are left out too, so the list holds only the band above it.
        if (total > kTwinTotal && total <= kLookAlikeTotal) table->twin[slot][table->count[slot]++] = other;
    }
    ocr.best = saved;
}

}  // namespace

// Results are kept by slot number, so they hold only while the engine's records stay the same.
void forget_near_twins(NearTwinTable* table)
{
    *table = NearTwinTable{};
}

// Measures a slot on first request and answers from the table afterwards. For a slot past
// kWholeSlots it returns 0 and leaves *twins untouched, so look at the count before the pointer.
uint8_t near_twins_of(NearTwinTable* table, uint16_t slot, const uint16_t** twins)
{
    if (slot >= kWholeSlots) return 0;
    if (!table->known[slot]) find_near_twins(table, slot);
    *twins = table->twin[slot];
    return table->count[slot];
}

uint16_t near_twin_by_height(NearTwinTable* table, uint16_t slot, double height, const HeightFit& fit,
                             double miss)
{
    const uint16_t* twins = nullptr;
    const uint8_t n = near_twins_of(table, slot, &twins);
    // Written as a negation so that a NaN scale is refused as well.
    if (n == 0 || !(fit.rows_per_font_pixel > 0)) return kNoRecord;
    const double own = fit.predict(ocr_record(slot));
    uint16_t best = kNoRecord;
    double best_place = kNearTwinPlace;
    for (uint8_t i = 0; i < n; ++i) {
        const double other = fit.predict(ocr_record(twins[i]));
        const double apart = std::abs(other - own);
        // The gap between the two predicted heights must also be large enough beside the fit's own
        // miss to mean anything.
        if (apart < kLeastRowsApart || miss > kMostMisses * apart) continue;
        // 0 is the read character's height and 1 the twin's: own 20, other 24 and height 23 give
        // 0.75. For a shorter twin both differences turn negative and the scale still holds.
        const double place = (height - own) / (other - own);
        // The bar starts at kNearTwinPlace and rises with each twin taken; on a tie the later one
        // wins.
        if (place >= best_place) best = twins[i], best_place = place;
    }
    return best;
}

// True unless the frame is clearly nearer to the character read than to its twin; two distances of
// zero also give true.
bool frame_says_little(const SampleFrame& frame, uint16_t read, uint16_t twin)
{
    return pixels_apart(frame, ocr_record(read)) >= kLeastApartShare * pixels_apart(frame, ocr_record(twin));
}
