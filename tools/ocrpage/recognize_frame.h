// Reading one framed character with the engine's recognition search.
#pragma once

#include <cstdint>

#include "tools/ocrpage/sample_frame.h"

enum class HowFound : uint8_t {
    accepted,    // a search accepted it, at `position`
    skip_tried,  // the last search, without the zone family test, accepted it
    best,        // no search accepted anything; the best candidate was close enough
    rescanned,   // what the searches gave covered the sample poorly; the reference
                 // of the lowest pair total with the sample was taken
    rejected,    // nothing close enough: the reject mark
};

struct CharReading {
    uint16_t record = 0xFFFF;  // the slot read, or 0xFFFF
    uint16_t nearest = 0xFFFF; // rejected: the best candidate's slot, or 0xFFFF
    uint8_t code = 0;
    char32_t character = 0;    // what the record stands for, in Unicode
    uint8_t error = 0xFF;      // the reference-side error of the candidate read
    uint16_t total = 0x1FF;    // both sides' errors of it (0x1FF: none completed)
    HowFound how = HowFound::rejected;
    uint8_t position = 0;      // the search position that accepted it
    bool clipped = false;
    bool by_proportions = false;  // taken for its twin in the font by its size on the page
    bool second_pass = false;     // read with references learned from the page itself
    bool by_pieces = false;       // one piece of ink, taken for a reference of one piece
    bool by_pixels = false;       // taken for a look-alike in the font by the frame's own pixels
    bool noise = false;           // a small mark that nothing came near: left out of the text
    bool joined = false;          // a piece read with the character before it: left out of the text
    // Where its height stands between what its record's and its twin's of
    // the other kind come to on its line (0 and 1; twins.h: twin_place),
    // when it has one: where heights tell little the outline still may
    // (twin_shape.h).
    uint16_t height_twin = 0xFFFF;
    float height_place = 0;
    double scale = 1;
};

// Loads the frame as the sample and searches the font in the engine:
//   1. at position 0, then at positions 1 to 8, with the zone family test;
//   2. once more, skipping the records a search has tried and accepted, with
//      no family test;
//   3. when nothing was accepted, the best candidate (match_record) if its
//      error is at most reject_above, else nothing (rejected).
// A search that accepts a reference is continued after it (its code as the
// start code) for as long as a later one is accepted with a lower error, and
// then once more without the family test, passing over the accepted
// records. Of the references accepted (or the best candidate) the one of the
// lowest total error, both sides at its position, is taken. A small mark
// taken that leaves more of the sample uncovered than it has uncovered
// itself may be a part of a larger small mark ("." of ","): every position
// is then searched again without the family test, each from a fresh best
// error, and the larger small marks accepted join the choice. A pick that
// the sample covers nearly whole while it leaves a stroke of the sample
// uncovered may be a part of a larger character ("[" of an "E" framed a
// row taller than the font's, "U" of a "0" framed as low as the
// capitals): the references of more ink that no search accepted within
// their limits are measured at every position, and one that covers the
// sample far better is taken, `error` then its pair total. When that total
// reaches the reference's accept limit, every reference is measured as a
// pair with the sample (both sides, nine positions) and the lowest total
// wins; `error` is then that total.
CharReading read_frame(const SampleFrame& frame, int reject_above);

// The reading takes the reference in `slot` for the character: its record,
// code and character (how it was found and its errors stay).
void take_reference(CharReading* r, uint16_t slot);

// A search accepted the reading (not the best candidate taken, nor a
// rescan, nor the reject mark).
inline bool accepted_by_search(const CharReading& r)
{
    return r.how == HowFound::accepted || r.how == HowFound::skip_tried;
}

// A reading this far from its reference, or none a search accepted, is
// doubtful: a character read so may be read better another way (with a
// dot the cut lost, joined to the other half of a broken letter).
constexpr int kDoubtfulError = 16;
inline bool doubtful_reading(const CharReading& r)
{
    return r.how == HowFound::rejected || r.how == HowFound::best || r.how == HowFound::rescanned ||
           r.error >= kDoubtfulError;
}

// Not accepted by a search with the family test, or accepted at two thirds
// of its reference's accept limit or more (the font in the engine being
// the one it was read with).
bool near_its_limit(const CharReading& r);

// The total error of the loaded sample against the reference in `slot` over
// the nine positions, both sides, as the font's pair errors are measured;
// 0x1FF when no position completes on both sides.
int pair_total(uint16_t slot);
