// A letter and a digit that the measurement tells apart only in part, and
// the page's heights that tell them whole.
//
// OCR-B's "2" and "Z", "8" and "B" have pair totals of 20: too far apart
// to be twins (twins.h), while the digit stands two rows taller than the
// capital, too many for look-alikes (look_alikes.h). A bold cut, a blur or
// a photocopy bring the frame of one within the other's limits, and the
// search accepts whichever it meets first. Their heights on the page still
// differ by the digit's rows.
#pragma once

#include <cstdint>

#include "ocr/font.h"
#include "tools/ocrpage/reading_font.h"
#include "tools/ocrpage/sample_frame.h"
#include "tools/ocrpage/twins.h"

struct NearTwinTable {
    static constexpr int kMostNearTwins = 2;
    bool known[kWholeSlots] = {};
    uint8_t count[kWholeSlots] = {};
    uint16_t twin[kWholeSlots][kMostNearTwins] = {};
    ReferenceInks inks;
};

// Forgets every near twin found: the font in the engine has changed.
void forget_near_twins(NearTwinTable* table);

// The references of the other kind (a digit for a letter, a letter for a
// digit) whose pair total with the one in `slot` lies above kTwinTotal and
// at most kLookAlikeTotal, while their ink heights differ by two pixels or
// more; found on first asking and kept. Loads references as the sample: a
// sample loaded before is lost.
uint8_t near_twins_of(NearTwinTable* table, uint16_t slot, const uint16_t** twins);

// Of the near twins of the reference in `slot`, the one whose height the
// character's (`height` rows) reaches furthest, where it stands kNearTwinPlace
// or more of the way from the height `fit` predicts for slot (0) to the
// twin's (1); kNoRecord when none does. `miss` is the root mean square of
// the rows by which the fit misses the line's other characters: a fit that
// misses them by more than kMostMisses times the rows that tell the twins
// apart (a photographed line strewn with a picture's marks) tells nothing
// of them. The frame still has its say
// (frame_says_little): heights alone misjudge by a row. Twins predicted
// less than kLeastRowsApart apart (small print: a zone photographed, a
// card's printed fields at 200 dpi) are left alone, a row's rounding
// moving a character most of the way.
constexpr double kNearTwinPlace = 0.65;
constexpr double kLeastRowsApart = 2;
constexpr double kMostMisses = 2;
uint16_t near_twin_by_height(NearTwinTable* table, uint16_t slot, double height, const HeightFit& fit,
                             double miss);

// Whether the frame lies about as near the twin's pixels as the read
// reference's: the pixels it is apart from the read one (frame_distance.h)
// reach kLeastApartShare of those it is apart from the twin. Where the
// reading is sure the frame is several times nearer its own reference.
constexpr double kLeastApartShare = 0.8;
bool frame_says_little(const SampleFrame& frame, uint16_t read, uint16_t twin);
