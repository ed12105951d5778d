// The preselection of the recognition search.
#pragma once

#include <cstdint>

// True when, zone by zone, the reference's density class equals the sample's
// or is next to it. The two class bits of a zone are coded so that
// neighbouring classes differ in one bit only: where the low bits differ, the
// classes are neighbours exactly when both high bits are clear.
constexpr bool zone_family_test(uint16_t sample_low, uint16_t sample_high,
                                uint16_t reference_low, uint16_t reference_high)
{
    const uint16_t d = sample_low ^ reference_low;
    return d == 0 || ((sample_high | reference_high) & d) == 0;
}
