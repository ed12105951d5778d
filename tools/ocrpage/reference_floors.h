// Pairs of the font's references that lie too far apart to measure. The
// tables of twins and look-alikes, and the zones' confusable pairs, keep
// the references whose pair total is at most some tens: most pairs of a
// font lie far above that, and the floor that the ink counts of their rows
// and columns give (ocr/pair_floor.h) tells so at a fraction of a
// measurement.
#pragma once

#include <cstdint>

#include "ocr/font.h"
#include "ocr/pair_floor.h"

// The ink counts of the font's references loaded as the sample, each
// counted on first asking and kept; zero throughout until then.
struct SampleCounts {
    bool known[kWholeSlots] = {};
    InkCounts counts[kWholeSlots] = {};
};

// The counts of the reference in `slot` as the reference of a pair.
InkCounts reference_counts_of(uint16_t slot);

// The counts of the reference in `slot` loaded as the sample (its whole
// bitmap), counted now or kept in `table`.
InkCounts sample_counts_of(uint16_t slot);
const InkCounts& sample_counts_of(SampleCounts* table, uint16_t slot);

// Whether pair_total (recognize_frame.h) of the reference whose counts are
// `reference` against a sample whose counts are `sample` lies above `most`
// (below 254) whatever the pair's pixels: its floor does.
bool pair_total_above(const InkCounts& reference, const InkCounts& sample, int most);
