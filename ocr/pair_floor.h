// A floor under a pair's error from the ink counts of its rows and of its
// columns alone. At any displacement, a source row keeps at least as many
// of its pixels outside the target's dilation as it holds more than the
// dilated row it meets (a shift of one column keeps at least the fewest
// that either shift leaves in the frame), and so does a source column
// against the dilated column it meets. Deriving a font's limits measures
// every pair of references, and most pairs lie so far apart that the
// floor alone tells that a pair cannot lower any reference's accept limit.
#pragma once

#include <cstdint>

struct InkCounts {
    // The band's rows' pixels (the fewest of the row and its one-column
    // shifts; 0 outside the band), frame rows 0 to 31.
    alignas(16) uint8_t source_rows[32];
    // The band's pixels in each column, frame columns 0 to 31.
    alignas(16) uint8_t source_columns[32];
    // The dilated rows' pixels, frame rows -1 to 32 at index r + 1.
    uint8_t target_rows[34];
    // The dilated columns' pixels, frame columns 0 to 31 at index c + 1;
    // 255 at columns -1 and 32, where a pixel shifted out of the frame is
    // no error.
    uint8_t target_columns[34];
};

// The ink counts of 32 frame rows measured on rows first to
// first + count - 1 (clipped to the frame), against their dilation
// dilated[34] (frame rows -1 to 32).
InkCounts ink_counts_of(const uint32_t rows[32], uint8_t first, uint8_t count, const uint32_t dilated[34]);

struct ReferenceRecord;
// A reference's ink counts as the reference of a pair (its band, against
// the sample's dilation) and as the sample (loaded from its bitmap, every
// row).
InkCounts reference_ink_counts(const ReferenceRecord& r);
InkCounts sample_ink_counts(const ReferenceRecord& r);

// Where a derivation's pass stops counting a side (an aborted side counts
// one more): a floor is at most this.
constexpr uint8_t kFloorCap = 253;

// A floor under the pair error of a reference against a sample at every
// one of the nine positions: the reference's band against the sample's
// dilation plus the sample's band against the reference's, each the
// larger of its rows' and its columns' floors, each of those its least
// over the three displacements; at most kFloorCap.
uint16_t pair_error_floor(const InkCounts& reference, const InkCounts& sample);

// pair_error_floor(reference, sample) >= limit, the rows' floors tried
// first.
bool pair_error_floor_reaches(const InkCounts& reference, const InkCounts& sample, unsigned limit);
