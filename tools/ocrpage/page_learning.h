// A second reading of a page with references of its own face, learned from
// the first reading instead of a true text.
//
// A page printed in another cut of the font's face (a flatter "<", a
// bolder or thinner stroke, another foundry's OCR-B) reads with many
// characters near their limits, or past them. The characters that the
// first reading accepted well are the page's own glyphs for their codes:
// their frames' pixel majority, code by code, replaces the font's
// references of those codes, and the page is read again (a code read
// throughout for a shape it cannot be, in other pieces or far taller, as a
// flat filler read as "=", gives the shape to the nearest reference of as
// many pieces instead). The reading that
// the engine's own measures call better is kept, so a page that reads well
// is never read worse.
#pragma once

#include <cstddef>  // bitmap.h uses size_t
#include <cstdint>
#include <vector>

#include "tools/ocrpage/page_reading.h"

// What the engine's measures say of a reading.
struct ReadingMeasures {
    uint32_t characters = 0;
    uint32_t accepted = 0;  // by the search, with the family test
    uint32_t near = 0;      // not accepted, or at two thirds of its limit or more
    uint32_t rejected = 0;
    uint64_t totals = 0;    // both sides' errors of what was read, each up to 100
};

ReadingMeasures measure_reading(const PageReading& reading);
// The same over the lines marked true only.
ReadingMeasures measure_lines(const PageReading& reading, const std::vector<bool>& lines);

// A reading asks for a second pass when this share of its characters or
// more are near their limits.
constexpr double kSecondPassNearShare = 0.02;

struct SecondPass {
    bool tried = false;       // the first reading asked for it and references were learned
    bool taken = false;       // the second reading was the better one
    uint32_t learned = 0;     // codes whose references were learned
    uint32_t instances = 0;   // characters they were learned from
    uint32_t changed = 0;     // characters whose reading the second pass changed
    ReadingMeasures first;   // the whole page's first reading
    ReadingMeasures second;  // the lines read again (those holding a character the first was unsure of)
};

// With the font of `geometry` prepared in the engine and `reading` its
// reading of `page`: learns references from the reading's confident
// characters, reads the page again with them in place of the font's into
// *scratch and, when the second reading is the better by the engine's
// measures, takes from it every character that the first was unsure of
// (no search with the family test accepted it) and the second is sure of (marked
// second_pass; its record is a slot of the learned font). The engine holds
// the given font again afterwards.
SecondPass read_again_with_own_cut(const Bitmap& page, const ReadOptions& options, const FontGeometry& geometry,
                                   PageReading* reading, PageReading* scratch);
