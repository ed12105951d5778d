// Twins that differ only at their foot, told apart by how far a character
// reaches under its line's baseline.
//
// A "Q" whose tail hangs under the baseline and an "O" are twins in a face
// whose tail is short: the frame cannot tell them, and their heights on the
// page can but poorly. A round capital overshoots the flat ones at its top
// and at its foot, and a small print cut from grey gains a row at either
// end as its edges fall: an "O" stands two rows taller than its line's
// flat capitals, as tall as a "Q" is by its tail alone. Where the two end
// at the top is the same, so what tells them is where they end under the
// baseline, which the line's other characters place.
#pragma once

#include <cstdint>

#include "ocr/font.h"
#include "tools/ocrpage/page_reading.h"
#include "tools/ocrpage/twins.h"

// Whether two references begin on one row (within a pixel) and end
// kTellingDifference rows or more apart: a tail under the other's foot.
bool foot_twins(const ReferenceRecord& a, const ReferenceRecord& b);

// Where a line's characters end under its baseline: page rows =
// (reference's bottom row - the font's baseline row) x rows_per_font_pixel
// + added.
struct DepthFit {
    double rows_per_font_pixel = 0;  // 0: no fit
    double added = 0;
    double predict(const ReferenceRecord& r, int32_t baseline_row) const
    {
        return (r.top_offset / 4 + r.ink_height - 1 - baseline_row) * rows_per_font_pixel + added;
    }
};

// Of the reference in `slot` and its foot twins, the one whose predicted
// depth under the baseline is nearest a character's `depth` (its bottom
// row less the baseline row under it): `slot` itself unless another is
// nearer by a quarter of the rows that tell them apart.
uint16_t twin_by_depth(TwinTable* table, uint16_t slot, double depth, const DepthFit& fit, int32_t baseline_row);

// Where a reading's line ends its characters under its baseline, from
// those read without foot twins and covered within their limits: each
// character's scale gives the rows of a font pixel, and the median of
// what the scan adds to the depth that gives is the line's. No fit from
// fewer than kLeastDepthPoints characters. `baseline_row` is the font's.
constexpr size_t kLeastDepthPoints = 3;
DepthFit line_depth_fit(PageReading* reading, const PageLine& line, int32_t baseline_row);

// twin_by_depth of character i of a reading's line, at the scale it was
// read at and the line's `fit` (its rows_per_font_pixel set aside).
uint16_t foot_twin_by_depth(PageReading* reading, const PageLine& line, uint32_t i, const DepthFit& fit,
                            int32_t baseline_row);
