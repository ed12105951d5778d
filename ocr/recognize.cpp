// Recognition search: the first reference of the font, in file order, that
// the current sample matches closely enough.
#include "ocr/recognize.h"

#include <algorithm>

#include "ocr/engine.h"
#include "ocr/measure.h"
#include "ocr/ocr.h"

namespace {

// The slot to begin at, or kNoRecord when start_code names no record. Codes
// the code table does not hold (255 included) are the caller's mistake and
// must not lead to a slot outside the font.
uint16_t first_slot(uint8_t start_code)
{
    if (start_code == 0) return 0;
    const uint16_t slot = ocr_find_reference(start_code);
    if (slot == kNoRecord || slot >= kWholeSlots) return kNoRecord;
    return slot + 1;
}

// Measure one candidate; true when it was accepted. Its tried bit is set only
// while it is measured and kept only when the search stops at it.
bool try_candidate(uint16_t slot, uint8_t position)
{
    ReferenceRecord& record = ocr_record(slot);
    BestMatch& best = ocr.best;
    record.flags |= kTriedBit;
    const uint8_t abort_limit = std::min(best.match_error, record.hi_error_abort);
    const ErrorCount count = count_reference_errors(position, record, abort_limit);
    if (!count.aborted && count.errors < best.match_error) {
        best.match_code = record.code;
        best.match_error = static_cast<uint8_t>(count.errors);
        best.match_record = slot;
        if (count.errors < record.accept_limit) return true;
    }
    record.flags &= static_cast<uint8_t>(~kTriedBit);
    return false;
}

}  // namespace

// ocr_recognize
//   start_code: 0 to search from the first record, else the code of the
//               record after which the search goes on.
//   skip_tried: 0 to preselect by zone family; otherwise no family test, and
//               records whose tried bit is set are passed over.
//   position:   0-8, the one position every candidate is measured at.
//   record:     the accepted slot on success, match_record on failure.
// Returns true when a candidate was accepted.
// Notes:
//   1. A candidate completes only when it beats the best error so far
//      (BestMatch, which lives as long as the sample), so the abort limit
//      falls as the search goes on and an accepted candidate is always the
//      best one of all searches of this sample.
//   2. The first acceptable candidate in file order wins, not the best one of
//      the font; records before the start are never visited.
//   3. A start code without a record and a position above 8 are caller
//      errors: the call fails at once and changes nothing.
//   4. The walk never leaves FontBuffer's whole slots, end mark or not.
bool ocr_recognize(uint8_t start_code, uint8_t skip_tried, uint8_t position,
                   uint16_t* record)
{
    *record = ocr.best.match_record;
    if (position > 8) return false;
    const uint16_t start = first_slot(start_code);
    if (start == kNoRecord) return false;

    const uint16_t sample_low = ocr.sample.zone_low;
    const uint16_t sample_high = ocr.sample.zone_high;
    for (uint16_t slot = start; slot < kWholeSlots; ++slot) {
        ReferenceRecord& candidate = ocr_record(slot);
        if (candidate.mark == kEndMark) break;
        const bool preselected =
            skip_tried == 0 ? zone_family_test(sample_low, sample_high, candidate.zone_low,
                                               candidate.zone_high)
                            : (candidate.flags & kTriedBit) == 0;
        if (!preselected) {
            candidate.flags &= static_cast<uint8_t>(~kTriedBit);
            continue;
        }
        if (try_candidate(slot, position)) {
            *record = slot;
            return true;
        }
    }
    *record = ocr.best.match_record;
    return false;
}
