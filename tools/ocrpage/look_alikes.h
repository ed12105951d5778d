// References that the measurement takes for one another although their
// pixels differ, and the frame's own pixels that tell them apart.
//
// Where two references are of one size (extents within a pixel, so the
// page's proportions cannot tell them) and their pair total is at most
// kLookAlikeTotal, the search may accept either for the other: at 200 dpi
// DejaVu Sans Mono's "0", "8" and "B" measure within a few points of one
// another. The frame still holds the pixels in which they differ.
#pragma once

#include <cstdint>

#include "ocr/font.h"
#include "tools/ocrpage/reading_font.h"
#include "tools/ocrpage/reference_floors.h"
#include "tools/ocrpage/sample_frame.h"

struct LookAlikeTable {
    static constexpr int kMostLookAlikes = 4;
    bool known[kWholeSlots] = {};
    uint8_t count[kWholeSlots] = {};
    uint16_t other[kWholeSlots][kMostLookAlikes] = {};
    uint16_t same_drawing[kWholeSlots] = {};  // see same_drawing_of
    ReferenceInks inks;
    SampleCounts samples;
};

// Forgets every look-alike found: the font in the engine has changed.
void forget_look_alikes(LookAlikeTable* table);

// The look-alikes of the reference in `slot`, found on first asking and
// kept. Loads references as the sample: a sample loaded before is lost.
constexpr int kLookAlikeTotal = 24;
uint8_t look_alikes_of(LookAlikeTable* table, uint16_t slot, const uint16_t** others);

// Of the reference in `slot` and its look-alikes, the one whose pixels the
// frame differs from least (a pixel's shift allowed either way, pixels far
// from the other's ink weighing most): `slot` itself unless another differs
// clearly less, by kLeastPixelsApart or a sixth of slot's own count,
// whichever is more.
constexpr int kLeastPixelsApart = 4;
uint16_t look_alike_by_pixels(LookAlikeTable* table, uint16_t slot, const SampleFrame& frame);

// Of the look-alikes of the other kind (a digit for a letter, a letter for
// a digit) of the reference in `slot`, the one the frame's pixels lie
// nearest, where they lie neither clearly nearer it nor clearly further
// from it than from slot (by the margin look_alike_by_pixels asks);
// kNoRecord when none does. The frame cannot tell those two; the word they stand in may.
uint16_t look_alike_pixels_leave_open(LookAlikeTable* table, uint16_t slot, const SampleFrame& frame);

// A look-alike drawn as the reference in `slot` is, to within
// kSameDrawingPixels, and of the other kind (a digit for a letter, a letter
// for a digit): a font built from a face at 32 pixels can draw "l" and "1"
// alike. No pixel of a page tells them apart, only the word they stand
// in. kNoRecord when there is none.
constexpr int kSameDrawingPixels = 2;
uint16_t same_drawing_of(LookAlikeTable* table, uint16_t slot);
