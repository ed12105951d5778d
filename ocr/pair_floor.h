// A floor under a pair's error from the ink counts of its rows alone. At
// any displacement, a source row keeps at least as many of its pixels
// outside the target's dilated row as it has more than that row holds; a
// shift of one column keeps at least the fewest that either shift leaves.
// Deriving a font's limits measures every pair of references, and most
// pairs lie so far apart that the floor alone tells that a pair cannot
// lower any reference's accept limit.
#pragma once

#include <cstdint>

struct RowInk {
    // The band's rows' pixels (the fewest of the row and its one-column
    // shifts; 0 outside the band), frame rows 0 to 31.
    alignas(16) uint8_t source[32];
    // The dilated rows' pixels, frame rows -1 to 32 at index r + 1; the rest 0.
    alignas(16) uint8_t target[48];
};

// The row ink of 32 frame rows measured on rows first to first + count - 1
// (clipped to the frame), against their dilation dilated[34] (frame rows -1
// to 32).
RowInk row_ink_of(const uint32_t rows[32], uint8_t first, uint8_t count, const uint32_t dilated[34]);

// A floor under the pair error of a reference against a sample at every
// one of the nine positions: the reference's band against the sample's
// dilation plus the sample's band against the reference's, each at its
// least over the three rows it can be displaced by; at most kFloorCap,
// where a derivation's pass stops counting a side (an aborted side counts
// one more).
constexpr uint8_t kFloorCap = 253;
uint16_t pair_error_floor(const RowInk& reference, const RowInk& sample);
