// Recognition search: the first reference of the font, in file order, that
// the current sample matches closely enough.
#include "ocr/recognize.h"

#include <algorithm>

#include "ocr/engine.h"
#include "ocr/measure.h"
#include "ocr/measure_kernels.h"
#include "ocr/ocr.h"
#include "ocr/position_total_avx2.h"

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

// The search's measurement of a candidate at its position as the engine's
// kernel counts it.
struct EngineMeasure {
    uint8_t position;
    ErrorCount operator()(const ReferenceRecord& record, uint8_t abort_limit) const
    {
        return count_reference_errors(position, record, abort_limit);
    }
};

// The same with AVX2, counted in the search's own loop (walk_avx2 takes it
// in whole).
struct Avx2Measure {
    PositionMove move;
    const uint32_t* dilated;
    __attribute__((target("avx2"))) ErrorCount operator()(const ReferenceRecord& record, uint8_t abort_limit) const
    {
        return band_outcome(position_total_avx2(move, reference_band_against(record, dilated)), abort_limit);
    }
};

// The same against the dilated sample moved once for the search
// (move_target); the band's own target is not read.
struct MovedAvx2Measure {
    const uint32_t* moved;
    __attribute__((target("avx2"))) ErrorCount operator()(const ReferenceRecord& record, uint8_t abort_limit) const
    {
        return band_outcome(moved_total_avx2(reference_band_against(record, moved), moved), abort_limit);
    }
};

// Clears the record's tried bit, writing only when it is set: the flags of
// every record were written otherwise, and the next sample's look at the
// search marks, reading them in words, waited for those byte writes to
// reach the cache (a load cannot take its bytes from a narrower store).
inline void clear_tried_bit(ReferenceRecord& record)
{
    // Out of the loop's way: a branch taken at every record slowed the walk
    // past the records that the family test rejects by a quarter.
    if (__builtin_expect((record.flags & kTriedBit) != 0, 0)) record.flags &= static_cast<uint8_t>(~kTriedBit);
}

// Measure one candidate; true when it was accepted. Its tried bit is set only
// while it is measured and kept only when the search stops at it: nothing
// reads it in between, so it is written once, when the outcome is known.
template <class Measure>
__attribute__((always_inline)) inline bool try_candidate(uint16_t slot, const Measure& measure)
{
    ReferenceRecord& record = ocr_record(slot);
    BestMatch& best = ocr.best;
    const uint8_t abort_limit = std::min(best.match_error, record.hi_error_abort);
    const ErrorCount count = measure(record, abort_limit);
    if (!count.aborted && count.errors < best.match_error) {
        best.match_code = record.code;
        best.match_error = static_cast<uint8_t>(count.errors);
        best.match_record = slot;
        if (count.errors < record.accept_limit) {
            record.flags |= kTriedBit;
            return true;
        }
    }
    clear_tried_bit(record);
    return false;
}

// The walk from slot start, with the family test or passing over the tried
// records; true with *record when a candidate was accepted. A loop of its
// own for each: one loop for both, the choice taken anew at every record,
// made the walk past the records that the family test rejects a quarter
// slower.
template <bool kFamilyTest, class Measure>
__attribute__((always_inline)) inline bool walk(uint16_t start, const Measure& measure, uint16_t* record)
{
    const uint16_t sample_low = ocr.sample.zone_low;
    const uint16_t sample_high = ocr.sample.zone_high;
    for (uint16_t slot = start; slot < kWholeSlots; ++slot) {
        ReferenceRecord& candidate = ocr_record(slot);
        if (candidate.mark == kEndMark) break;
        const bool preselected =
            kFamilyTest ? zone_family_test(sample_low, sample_high, candidate.zone_low, candidate.zone_high)
                        : (candidate.flags & kTriedBit) == 0;
        if (!preselected) {
            clear_tried_bit(candidate);
            continue;
        }
        if (try_candidate(slot, measure)) {
            *record = slot;
            return true;
        }
    }
    return false;
}

// Without the family test nearly every record is measured, and moving the
// target once saves more than it costs; with it a few are, and the first of
// them would wait for the moved rows' stores to reach the cache (read back
// at other offsets than they were written, they cannot be forwarded): a
// search that stops at the sample's own reference took a fifth longer.
__attribute__((target("avx2"), flatten)) bool walk_avx2(uint16_t start, uint8_t skip_tried, uint8_t position,
                                                        uint16_t* record)
{
    const PositionMove move = position_move(position, kReferenceSide);
    if (skip_tried == 0) return walk<true>(start, Avx2Measure{move, ocr.sample.dilated}, record);
    alignas(32) uint32_t moved[32];
    move_target(move, ocr.sample.dilated, moved);
    return walk<false>(start, MovedAvx2Measure{moved}, record);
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

    const bool accepted = ocr.kernel == Kernel::avx2 ? walk_avx2(start, skip_tried, position, record)
                          : skip_tried == 0          ? walk<true>(start, EngineMeasure{position}, record)
                                                     : walk<false>(start, EngineMeasure{position}, record);
    if (accepted) return true;
    *record = ocr.best.match_record;
    return false;
}
