// The recognition sequence for one character.
#include "tools/ocrpage/recognize_frame.h"

#include <algorithm>
#include <vector>

#include "ocr/measure.h"
#include "ocr/ocr.h"
#include "ocr/pair_sides.h"
#include "tools/fonts/character_set.h"
#include "tools/ocrpage/reading_font.h"

namespace {

// A reference accepted for this sample, and where.
struct Candidate {
    uint16_t record;
    uint8_t position;
    uint8_t error;  // reference side, as the search measured it
};

// Both sides' errors of a record at one position, with no cap from the
// searches' best so far: the engine's own pair measure, which the font's
// accept limits were derived from.
int total_error(const Candidate& c)
{
    BestMatch saved = ocr.best;
    ocr.best.match_error = 0xFF;
    const uint8_t code = ocr_record(c.record).code;
    uint16_t slot = kNoRecord;
    bool aborted = false;
    int total = c.error;
    if (!ocr_compare_at(code, kSampleSide, c.position, &slot, &aborted) || aborted) {
        total = 0x1FF;
    } else {
        total += ocr.position_errors[c.position];
    }
    ocr.best = saved;
    return total;
}

// After an acceptance the search goes on past the accepted record, as the
// engine allows (its code as the start code): a later candidate is accepted
// only with a lower error. Every acceptance is kept.
void continue_after(uint16_t record, uint8_t skip_tried, uint8_t position, std::vector<Candidate>* found)
{
    uint16_t next = kNoRecord;
    while (ocr_recognize(ocr_record(record).code, skip_tried, position, &next)) {
        record = next;
        found->push_back({record, position, ocr.best.match_error});
    }
}

// The searches without the family test that the engine offers after an
// acceptance: from the first record, passing over the accepted ones.
void search_unfiltered(uint8_t position, std::vector<Candidate>* found)
{
    uint16_t record = kNoRecord;
    if (!ocr_recognize(0, 1, position, &record)) return;
    found->push_back({record, position, ocr.best.match_error});
    continue_after(record, 1, position, found);
}

// Every reference of the font measured as a pair with the sample; the slot
// of the lowest total, or kNoRecord.
uint16_t rescan(int* total)
{
    const BestMatch saved = ocr.best;
    ocr.best.match_error = 0xFF;
    uint16_t best = kNoRecord;
    *total = 0x1FF;
    for (uint16_t slot = 0; slot < ocr.record_count; ++slot) {
        if (ocr_find_reference(ocr_record(slot).code) != slot) continue;  // later duplicates
        const int t = pair_total(slot);
        if (t < *total) best = slot, *total = t;
    }
    ocr.best = saved;
    return best;
}

// A mark no taller than a third of the frame: a period, a comma, a dash.
bool is_small_mark(uint16_t record) { return ocr_record(record).ink_height * 3 <= kFrameSide; }

// The searches without the family test at every position, each from a
// fresh best error, for small marks of more ink than `part`: within one
// search a later candidate must beat the errors of the earlier ones, so a
// small mark that fits exactly inside a larger one ("." in ",") stops the
// larger one's search, and the family test can fail a larger mark set a
// row higher or lower than its reference.
void search_holders(uint16_t part, std::vector<Candidate>* found)
{
    const BestMatch saved = ocr.best;
    const int part_ink = reference_ink(ocr_record(part));
    for (uint8_t position = 0; position < 9; ++position) {
        ocr.best.match_error = 0xFF;
        ocr.best.match_record = kNoRecord;
        uint16_t record = kNoRecord;
        if (ocr_recognize(0, 1, position, &record) && is_small_mark(record) && reference_ink(ocr_record(record)) > part_ink)
            found->push_back({record, position, ocr.best.match_error});
    }
    ocr.best = saved;
}

// Of the references accepted, the one that also covers the sample best.
const Candidate* lowest_total(const std::vector<Candidate>& found, int* total)
{
    const Candidate* pick = &found.front();
    *total = total_error(*pick);
    for (size_t i = 1; i < found.size(); ++i) {
        const int t = total_error(found[i]);
        if (t < *total) pick = &found[i], *total = t;
    }
    return pick;
}

// A pick that its sample covers nearly whole, within its limit both
// sides, while it leaves two thirds of that limit of the sample's ink
// uncovered, may be a part of the sample's character ("[" of "E", "U" of
// "0"). The whole was measured only at the first position that accepted
// anything, if at all, and a character framed a row off its reference
// covers it far worse there than a row over. The references of more ink
// are measured at every position, as the font's pair errors were, but for
// those the searches accepted and covered within their limits; the one
// covered best, within a quarter of its limit and better than the pick, is
// taken. What a part leaves uncovered is a stroke of the whole at least:
// kLeastUncovered.
constexpr int kLeastUncovered = 12;

uint16_t whole_of_a_part(const std::vector<Candidate>& found, const Candidate& pick, int* pick_total)
{
    const ReferenceRecord& part = ocr_record(pick.record);
    const int uncovered = *pick_total - pick.error;
    if (*pick_total >= part.accept_limit || uncovered < kLeastUncovered || uncovered * 3 < part.accept_limit * 2 ||
        pick.error * 3 > uncovered)
        return pick.record;
    const auto measured = [&](uint16_t slot) {
        for (const Candidate& c : found)
            if (c.record == slot && total_error(c) < ocr_record(slot).accept_limit) return true;
        return false;
    };
    const int part_ink = reference_ink(part);
    const BestMatch saved = ocr.best;
    uint16_t whole = pick.record;
    for (uint16_t slot = 0; slot < ocr.record_count; ++slot) {
        const ReferenceRecord& r = ocr_record(slot);
        if (ocr_find_reference(r.code) != slot || reference_ink(r) <= part_ink || measured(slot)) continue;
        ocr.best.match_error = 0xFF;
        const int t = pair_total(slot);
        if (t * 4 < r.accept_limit && t < *pick_total) whole = slot, *pick_total = t;
    }
    ocr.best = saved;
    return whole;
}

}  // namespace

int pair_total(uint16_t slot)
{
    // Both sides in one pass of the kernel: the entries and the state left
    // are those of the reference side measured, then the sample side.
    uint8_t reference_side[9];
    if (!compare_both_sides(ocr_record(slot).code, reference_side)) return 0x1FF;
    const PairError e = combine_sides(reference_side, ocr.position_errors);
    return e.total == 0xFF ? 0x1FF : e.total;
}

CharReading read_frame(const SampleFrame& frame, int reject_above)
{
    CharReading out;
    out.clipped = frame.clipped;
    ocr_load_sample(reinterpret_cast<const uint8_t*>(frame.rows), 0, 32, kFrameSide, 4);
    std::vector<Candidate> found;
    uint16_t record = kNoRecord;
    for (uint8_t position = 0; position < 9; ++position) {
        if (!ocr_recognize(0, 0, position, &record)) continue;
        out.how = HowFound::accepted;
        out.position = position;
        found.push_back({record, position, ocr.best.match_error});
        continue_after(record, 0, position, &found);
        search_unfiltered(position, &found);
        break;
    }
    if (found.empty()) {
        search_unfiltered(0, &found);
        if (!found.empty()) out.how = HowFound::skip_tried;
    }
    if (found.empty()) {
        const BestMatch& best = ocr.best;
        out.error = best.match_error;
        if (best.match_record == kNoRecord || best.match_error > reject_above) {
            out.how = HowFound::rejected;
            out.nearest = best.match_record;
            return out;
        }
        out.how = HowFound::best;
        found.push_back({best.match_record, 0, best.match_error});
    }
    // Of the references accepted, the one that also covers the sample best:
    // the search measures only a reference's own pixels, so a reference
    // that is a part of the sample's character passes it as well as its own.
    int pick_total = 0;
    const Candidate* pick = lowest_total(found, &pick_total);
    // Ink of the sample that the pick leaves uncovered, more than the pick
    // has where the sample has none: the sample may be a larger mark ("," of
    // ".") whose search the pick stopped.
    const int uncovered = pick_total - pick->error;
    if (out.how == HowFound::accepted && uncovered > pick->error && is_small_mark(pick->record)) {
        search_holders(pick->record, &found);
        pick = lowest_total(found, &pick_total);
    }
    out.record = pick->record;
    out.error = pick->error;
    if (out.how == HowFound::accepted) {
        out.record = whole_of_a_part(found, *pick, &pick_total);
        if (out.record != pick->record) out.error = static_cast<uint8_t>(pick_total);
    }
    out.total = static_cast<uint16_t>(pick_total);
    // A pick whose total error reaches its own accept limit (which was
    // derived from such totals) may be a part of the sample's character
    // that passed where the character's own reference did not: every
    // reference is then measured as a pair with the sample.
    if (pick_total >= ocr_record(pick->record).accept_limit) {
        int total = 0;
        const uint16_t slot = rescan(&total);
        if (slot != kNoRecord && slot != pick->record && total < pick_total) {
            out.record = slot;
            out.error = static_cast<uint8_t>(std::min(total, 0xFE));
            out.how = HowFound::rescanned;
            out.total = static_cast<uint16_t>(total);
        }
    }
    const ReferenceRecord& r = ocr_record(out.record);
    out.code = r.code;
    out.character = drawn_character(r.code, r.display_char);
    return out;
}

bool near_its_limit(const CharReading& r)
{
    if (r.how != HowFound::accepted) return true;
    return r.error * 3 >= ocr_record(r.record).accept_limit * 2;
}

void take_reference(CharReading* r, uint16_t slot)
{
    const ReferenceRecord& ref = ocr_record(slot);
    r->record = slot;
    r->code = ref.code;
    r->character = drawn_character(ref.code, ref.display_char);
}
