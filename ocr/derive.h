// Building blocks of the derivation of reference features.
#pragma once

#include <cstdint>

struct Extent {
    uint8_t leading;  // zero bits below the lowest set bit; 32 for no bit
    uint8_t span;     // lowest to highest set bit, both included; 0 for no bit
};

// The extent of the set bits of an occupancy value (bit j: column or row j).
Extent measure_extent(uint32_t v);
