// References that the engine cannot tell apart in the 32 x 32 frame, and
// the page's own proportions that can.
//
// The measurement forgives a pixel of displacement everywhere, so two
// references whose shapes differ by a row at the top and a column at the
// side measure as one: OCR-B's "0" and "O" have a pair error of 0 at 32
// pixels, although the digit stands two rows taller than the capital. What
// the frame loses the page still has: the character's height and width
// against those of the references, once the line's own scale is known.
#pragma once

#include <cstdint>

#include "ocr/font.h"
#include "tools/ocrpage/reading_font.h"
#include "tools/ocrpage/reference_floors.h"

// A twin must differ by this much somewhere for proportions to tell: a
// pixel is within what resampling and the scan's stroke weight move.
constexpr int kTellingDifference = 2;

struct TwinTable {
    static constexpr int kMostTwins = 4;
    bool known[kWholeSlots] = {};
    uint8_t count[kWholeSlots] = {};
    uint16_t twin[kWholeSlots][kMostTwins] = {};
    ReferenceInks inks;
    SampleCounts samples;
};

// Forgets every twin found: the font in the engine has changed.
void forget_twins(TwinTable* table);

// The references whose pair total with the one in `slot` is at most
// kTwinTotal while their ink extents differ by two pixels or more (so that
// proportions can tell them apart), found on first asking and kept.
// Loads references as the sample: a sample loaded before is lost.
constexpr int kTwinTotal = 8;
uint8_t twins_of(TwinTable* table, uint16_t slot, const uint16_t** twins);

// How the page's characters' heights follow their references' ink heights
// on a line: page rows = rows_per_font_pixel x reference rows + added. The
// added rows are the scan's own: a bold or blurred print grows every
// character by the same rows, whatever its size.
struct HeightFit {
    double rows_per_font_pixel = 0;
    double added = 0;
    double predict(const ReferenceRecord& r) const { return predict_rows(r.ink_height); }
    double predict_rows(double reference_rows) const { return rows_per_font_pixel * reference_rows + added; }
};

// Of the reference in `slot` and its twins, the one whose predicted height
// on the page is nearest a character `height` rows tall: `slot` itself
// unless another is nearer by a quarter of the rows that tell them apart.
// Foot twins (twin_depth.h) are left to their depth.
uint16_t twin_by_height(TwinTable* table, uint16_t slot, double height, const HeightFit& fit);

// Where a character `height` rows tall stands between the height predicted
// for the reference in `slot` (0) and that of its twin of the other kind (a
// letter's digit, a digit's letter: what neither a random code's word nor
// the frame tells) predicted nearest to it (1), that twin in *twin;
// kNoRecord there when no such twin's prediction differs from slot's.
double twin_place(TwinTable* table, uint16_t slot, double height, const HeightFit& fit, uint16_t* twin);
