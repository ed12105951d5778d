// Error measurement at nine positions: the engine entries, the bands of the
// two sides, the abort rule and the cached dilation of the reference.
#include "ocr/measure.h"

#include "ocr/measure_kernels.h"
#include "ocr/ocr.h"
#include "ocr/sample.h"

namespace {

constexpr uint8_t kPositions = 9;
constexpr uint16_t kAllPositions = 0x1FF;
constexpr uint8_t kFrameRows = 32;

// A band reaching past frame row 31 is cut there, so no kernel reads past
// the 32 source rows or the 34 target rows.
Band clipped(Band band)
{
    if (band.first > kFrameRows) band.first = kFrameRows;
    if (band.count > kFrameRows - band.first) band.count = static_cast<uint8_t>(kFrameRows - band.first);
    return band;
}

// The sample's rows from its first inked row to its last loaded one,
// against the dilated reference. Empty rows at the end add no errors, so
// the band stops after the last inked row.
Band sample_band()
{
    const SampleImage& sample = ocr.sample;
    const uint8_t first = sample.leading_empty_rows;
    const uint8_t count = sample.ink_end > first ? static_cast<uint8_t>(sample.ink_end - first) : 0;
    return clipped({sample.rows, first, count, ocr.dilated_reference.rows});
}

// Dilates the reference into the cache unless the cache holds its code.
void hold_dilated_reference(uint8_t code, const ReferenceRecord& record)
{
    DilatedReference& cache = ocr.dilated_reference;
    if (cache.held && cache.code == code) return;
    dilate_rows(record.bitmap, kFrameRows, cache.rows);
    cache.held = true;
    cache.code = code;
}

// The slot of code's reference, or kNoRecord also for code 0xFF.
uint16_t reference_slot(uint8_t code)
{
    return code == 0xFF ? kNoRecord : ocr_find_reference(code);
}

// The smaller of the reference's hi_error_abort and BestMatch's match_error.
uint8_t abort_limit(const ReferenceRecord& reference)
{
    return reference.hi_error_abort < ocr.best.match_error ? reference.hi_error_abort : ocr.best.match_error;
}

bool compare(uint8_t code, uint8_t side, uint16_t mask, uint16_t* record, bool* all_aborted)
{
    const uint16_t slot = reference_slot(code);
    if (slot == kNoRecord) return false;
    const ReferenceRecord& reference = ocr_record(slot);

    Band band;
    if (side == kSampleSide) {
        hold_dilated_reference(code, reference);
        band = sample_band();
    } else {
        band = reference_band(reference);
    }
    const bool aborted = measure_positions(mask, side, band, abort_limit(reference));
    if (record != nullptr) *record = slot;
    if (all_aborted != nullptr) *all_aborted = aborted;
    return true;
}

}  // namespace

// The reference's bitmap rows from top_offset / 4, ink_height rows, against
// the dilated sample.
// Notes:
//   1. Rows past frame row 31 are left out: a record whose band leaves the
//      frame is measured on the rows of it that lie inside.
Band reference_band(const ReferenceRecord& record)
{
    return reference_band_against(record, ocr.sample.dilated);
}

// Measures one position (0-8) on a side.
//   band: source rows (32 frame rows) and target (34 rows, frame rows -1
//         to 32).
// Notes:
//   1. The outcome is fixed by the band's total: aborted when the total is
//      at or above abort_limit and not zero, else completed with it; so a
//      band without errors completes with 0 even at limit 0.
//   2. A position above 8 measures nothing and reports aborted: it can
//      never be a match.
//   3. PositionErrors and all_aborted are left alone.
ErrorCount count_errors(uint8_t position, uint8_t side, const Band& band, uint8_t abort_limit)
{
    if (position >= kPositions) return {0, true};
    if (ocr.kernel == Kernel::table) return count_errors_table(position, side, clipped(band), abort_limit);
    return band_outcome(band_total(ocr.kernel, position, side, clipped(band)), abort_limit);
}

// count_errors of the reference side of record, as the search measures
// each candidate: the band built and measured in one call.
ErrorCount count_reference_errors(uint8_t position, const ReferenceRecord& record, uint8_t abort_limit)
{
    if (position >= kPositions) return {0, true};
    const Band band = reference_band(record);  // already inside the frame
    if (ocr.kernel == Kernel::avx512) return band_outcome(band_total_avx512(position, kReferenceSide, band), abort_limit);
    if (ocr.kernel == Kernel::table) return count_errors_table(position, kReferenceSide, band, abort_limit);
    return band_outcome(band_total(ocr.kernel, position, kReferenceSide, band), abort_limit);
}

// Measures the positions of mask (bit p: position p) into position_errors:
// a completed count, kAborted, or kNotMeasured for positions not in mask.
// Returns all_aborted, also kept in ocr.all_aborted: true when no measured
// position completed, also when none was measured.
bool measure_positions(uint16_t mask, uint8_t side, const Band& band, uint8_t abort_limit)
{
    const Band inside = clipped(band);
    bool all_aborted = true;
    if ((mask & kAllPositions) == kAllPositions) {
        all_aborted = band_entries(ocr.kernel, side, inside, abort_limit, ocr.position_errors);
    } else {
        for (uint8_t p = 0; p < kPositions; ++p) {
            ocr.position_errors[p] = kNotMeasured;
            if (!(mask & (1u << p))) continue;
            const ErrorCount outcome = count_errors(p, side, inside, abort_limit);
            ocr.position_errors[p] = outcome.aborted ? kAborted : static_cast<uint8_t>(outcome.errors);
            all_aborted = all_aborted && outcome.aborted;
        }
    }
    ocr.all_aborted = all_aborted;
    return all_aborted;
}

// Measures the sample against the reference of code at all nine positions.
//   side: kSampleSide (0): the sample's pixels outside the dilated
//         reference; any other value: the reference's pixels outside the
//         dilated sample.
//   record: the reference's slot; all_aborted: no position completed.
// Notes:
//   1. Fails, changing nothing, for code 0xFF or a code without a record.
//   2. The abort limit is the smaller of the reference's hi_error_abort and
//      BestMatch's match_error.
//   3. The sample side dilates the reference into DilatedReference unless
//      it already holds that code.
bool ocr_compare(uint8_t code, uint8_t side, uint16_t* record, bool* all_aborted)
{
    return compare(code, side, kAllPositions, record, all_aborted);
}

// ocr_compare at one position; the other eight entries read kNotMeasured.
// A position above 8 measures nothing: success for a valid code, all nine
// entries kNotMeasured, all_aborted true.
bool ocr_compare_at(uint8_t code, uint8_t side, uint8_t position, uint16_t* record, bool* all_aborted)
{
    const uint16_t mask = position < kPositions ? static_cast<uint16_t>(1u << position) : 0;
    return compare(code, side, mask, record, all_aborted);
}

// ocr_compare from the reference side, its entries copied to reference_side,
// then from the sample side: the state the two calls leave, from one lookup
// of the reference and one pass of the kernel over both bands.
bool compare_both_sides(uint8_t code, uint8_t reference_side[kPositions])
{
    const uint16_t slot = reference_slot(code);
    if (slot == kNoRecord) return false;
    const ReferenceRecord& reference = ocr_record(slot);
    hold_dilated_reference(code, reference);
    ocr.all_aborted = pair_entries(ocr.kernel, reference_band(reference), sample_band(), abort_limit(reference),
                                   reference_side, ocr.position_errors);
    return true;
}

// Forgets the cached reference dilation; the next sample-side measurement
// dilates its reference afresh.
void reset_dilated_reference()
{
    ocr.dilated_reference.held = false;
    ocr.dilated_reference.code = 0;
}
