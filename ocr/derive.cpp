// Derivation of a reference's features from its own bitmap, and of its error
// limits from its distance to the other references of the font.
#include "ocr/derive.h"

#include <algorithm>
#include <bit>

#include "ocr/engine.h"
#include "ocr/measure.h"
#include "ocr/ocr.h"
#include "ocr/pair_floor.h"
#include "ocr/pair_sides.h"
#include "ocr/sample.h"

namespace {

constexpr uint8_t kFirstCode = 1;
constexpr uint8_t kLastCode = 253;
constexpr uint8_t kPassAbortLimit = 253;  // no pair of a pass aborts below this
constexpr uint8_t kLowestAccept = 6;
constexpr uint8_t kHighestAccept = 25;
constexpr uint8_t kAbortMargin = 5;       // hi_error_abort stays this far above accept_limit
constexpr uint8_t kDefaultAbortCap = 30;

uint8_t half_rounded_up(uint8_t a) { return static_cast<uint8_t>((a + 1) / 2); }

void derive_features_of(ReferenceRecord& record)
{
    uint32_t columns = 0;
    uint32_t rows = 0;
    for (int i = 0; i < 32; ++i) {
        columns |= record.bitmap[i];
        if (record.bitmap[i] != 0) rows |= 1u << i;
    }
    const Extent across = measure_extent(columns);
    record.left_margin = across.leading;
    record.ink_width = across.span;
    const Extent down = measure_extent(rows);
    record.ink_height = down.span;
    record.top_offset = static_cast<uint8_t>(4 * down.leading);

    compute_zone_code(record.bitmap, &record.zone_low, &record.zone_high);
    uint16_t ink = 0;
    for (uint8_t count : ocr.zone_counts) ink = static_cast<uint16_t>(ink + count);
    record.hi_error_abort = static_cast<uint8_t>(std::min<unsigned>(kDefaultAbortCap, 15u * ink / 100));
}

// References linked through display_char stand for one character and are
// never measured against each other. A display_char of 0 is none and links
// nothing, not even a reference of code 0.
bool variants(uint8_t r_code, const ReferenceRecord& r, uint8_t u_code, const ReferenceRecord& u)
{
    const bool r_names_u = r.display_char != 0 && r.display_char == u_code;
    const bool u_names_r = u.display_char != 0 && u.display_char == r_code;
    return r_names_u || u_names_r || (r.display_char != 0 && r.display_char == u.display_char);
}

// U lies closer to the new reference than its accept_limit allows.
void tighten(ReferenceRecord& u, uint8_t e)
{
    const uint8_t a = std::max(e, kLowestAccept);
    u.accept_limit = a;
    u.hi_error_abort = static_cast<uint8_t>(std::max<unsigned>(u.hi_error_abort, std::min(255u, a + unsigned{kAbortMargin})));
    u.lo_error_abort = half_rounded_up(a);
}

// The first candidate of a derivation is loaded as every sample is, which
// resets BestMatch and the search marks; measuring changes neither, so the
// later candidates only replace the sample.
void load_candidate(const ReferenceRecord& u, bool* search_reset)
{
    const uint8_t* bitmap = reinterpret_cast<const uint8_t*>(u.bitmap);
    if (*search_reset) {
        prepare_sample(bitmap, 0, 32, 32, 4);
        return;
    }
    ocr_load_sample(bitmap, 0, 32, 32, 4);
    *search_reset = true;
}

// The pair error of reference r_code against the loaded candidate; r_code's
// hi_error_abort holds the pass limit.
uint8_t measure_pair(uint8_t r_code)
{
    uint8_t reference_side[9];
    compare_both_sides(r_code, reference_side);
    return combine_sides(reference_side, ocr.position_errors).total;
}

void finish_limits(ReferenceRecord& r, uint8_t lowest, uint8_t saved_abort)
{
    const uint8_t a = std::clamp(lowest, kLowestAccept, kHighestAccept);
    r.accept_limit = a;
    r.lo_error_abort = half_rounded_up(a);
    r.hi_error_abort = std::max(saved_abort, static_cast<uint8_t>(a + kAbortMargin));
}

// The candidates of every pass: the codes 1 to 253 that have a record, in
// ascending order. A font holds at most kWholeSlots records.
struct Candidates {
    int count;
    uint8_t code[kWholeSlots];
    uint16_t slot[kWholeSlots];
};

Candidates find_candidates()
{
    Candidates c{};
    for (unsigned code = kFirstCode; code <= kLastCode && c.count < kWholeSlots; ++code) {
        const uint16_t slot = ocr_find_reference(static_cast<uint8_t>(code));
        if (slot >= kWholeSlots) continue;  // kNoRecord
        c.code[c.count] = static_cast<uint8_t>(code);
        c.slot[c.count] = slot;
        ++c.count;
    }
    return c;
}

// One reference's pass: its limits from its pair errors with every
// candidate; each candidate that lies closer than its own accept_limit is
// tightened too.
void derive_pass(uint8_t r_code, ReferenceRecord& r, const Candidates& c, bool* search_reset)
{
    const uint8_t saved_abort = r.hi_error_abort;
    r.hi_error_abort = kPassAbortLimit;
    uint8_t lowest = 255;
    for (int i = 0; i < c.count; ++i) {
        ReferenceRecord& u = ocr_record(c.slot[i]);
        if (c.code[i] == r_code || variants(r_code, r, c.code[i], u)) continue;
        load_candidate(u, search_reset);
        const uint8_t e = measure_pair(r_code);
        if (e < u.accept_limit) tighten(u, e);
        lowest = std::min(lowest, e);
    }
    finish_limits(r, lowest, saved_abort);
}

// Every reference's pass at once. A pair's error is the same whichever of
// the two is the reference (each side counts one bitmap's pixels against
// the other's dilation, at displacements that mirror each other), so each
// pair is measured once, for both, with the lower code as the reference:
// half the pairs of one pass after another, and the same lowest errors.
// Afterwards the engine is left as those passes leave it, their last pair
// measured again.
void derive_all_passes(const Candidates& c, bool* search_reset)
{
    uint8_t saved_abort[kWholeSlots];
    uint8_t lowest[kWholeSlots];
    for (int i = 0; i < c.count; ++i) {
        ReferenceRecord& r = ocr_record(c.slot[i]);
        saved_abort[i] = r.hi_error_abort;
        r.hi_error_abort = kPassAbortLimit;
        lowest[i] = 255;
    }
    // A pair whose floor reaches the highest accept limit leaves both
    // limits as they are (a lowest error at or above it gives that limit),
    // and is not measured.
    static InkCounts as_reference[kWholeSlots];
    for (int i = 0; i < c.count; ++i) as_reference[i] = reference_ink_counts(ocr_record(c.slot[i]));
    int last_r = -1, last_u = -1;
    // Each candidate is loaded once, and measured against the references
    // before it.
    for (int j = 1; j < c.count; ++j) {
        const ReferenceRecord& u = ocr_record(c.slot[j]);
        const InkCounts as_sample = sample_ink_counts(u);
        bool loaded = false;
        for (int i = 0; i < j; ++i) {
            const ReferenceRecord& r = ocr_record(c.slot[i]);
            if (variants(c.code[i], r, c.code[j], u)) continue;
            // The passes' last pair: the last reference's against the last
            // candidate it is measured with.
            if (j > last_r || (j == last_r && i > last_u)) last_r = j, last_u = i;
            if (i > last_r || (i == last_r && j > last_u)) last_r = i, last_u = j;
            if (pair_error_floor_reaches(as_reference[i], as_sample, kHighestAccept)) continue;
            if (!loaded) load_candidate(u, search_reset);
            loaded = true;
            const uint8_t e = measure_pair(c.code[i]);
            lowest[i] = std::min(lowest[i], e);
            lowest[j] = std::min(lowest[j], e);
        }
    }
    if (last_r >= 0) {
        load_candidate(ocr_record(c.slot[last_u]), search_reset);
        measure_pair(c.code[last_r]);
    }
    for (int i = 0; i < c.count; ++i) finish_limits(ocr_record(c.slot[i]), lowest[i], saved_abort[i]);
}

}  // namespace

// measure_extent
//   v: occupancy, bit j set when column (or row) j holds ink.
// Returns the empty count below the ink and the ink's span; 32 and 0 for v 0.
Extent measure_extent(uint32_t v)
{
    if (v == 0) return {32, 0};
    const int low = std::countr_zero(v);
    const int high = 31 - std::countl_zero(v);
    return {static_cast<uint8_t>(low), static_cast<uint8_t>(high - low + 1)};
}

// ocr_derive_features
//   code: the code of one reference, or kAllReferences for every record in
//         front of the end mark in slot order (codes 0 and 255 and later
//         records of a duplicated code included).
// Derives ink extents, top_offset, the ZoneCode and the default
// hi_error_abort = min(30, floor(15 x ink / 100)) from the bitmap.
// Notes:
//   1. A single code is found through the code table; a code without a
//      record changes nothing.
//   2. The sample's ZoneCode and the zone counts are left as the last record
//      made them.
void ocr_derive_features(uint8_t code)
{
    if (code != kAllReferences) {
        const uint16_t slot = ocr_find_reference(code);
        if (slot != kNoRecord && slot < kWholeSlots) derive_features_of(ocr_record(slot));
        return;
    }
    for (uint16_t slot = 0; slot < kWholeSlots; ++slot) {
        ReferenceRecord& record = ocr_record(slot);
        if (record.mark == kEndMark) break;
        derive_features_of(record);
    }
}

// ocr_derive_limits
//   code: the code of one reference, or kAllReferences for codes 1 to 253.
// Sets accept_limit (the lowest pair error with any other reference,
// clamped to 6..25), lo_error_abort (half of it, rounded up) and raises
// hi_error_abort to at least accept_limit + 5.
// Notes:
//   1. Candidates are the codes 1 to 253 that are not variants of the
//      reference (linked to it through display_char).
//   2. During a reference's pass its hi_error_abort is 253, so no pair
//      aborts early below that count.
//   3. Deriving one code also tightens every other reference that lies
//      closer to it than that reference's accept_limit allows; deriving all
//      codes gives each reference values that follow from its own pair errors
//      alone.
//   4. Every measured candidate is loaded as the sample: afterwards the
//      sample is the last candidate, BestMatch is reset and the search marks
//      are clear. A caller loads its own sample again before a search.
//   5. top_offset and ink_height must describe the bitmaps (see
//      ocr_derive_features).
void ocr_derive_limits(uint8_t code)
{
    const Candidates candidates = find_candidates();
    bool search_reset = false;
    if (code == kAllReferences) {
        derive_all_passes(candidates, &search_reset);
        return;
    }
    const uint16_t slot = ocr_find_reference(code);
    if (slot < kWholeSlots) derive_pass(code, ocr_record(slot), candidates, &search_reset);
}
