#include "ocr/pair_sides.h"

#include <algorithm>

// The smallest sum and its position as one key, sum x 16 + position, so
// that the least key is the smallest sum at its first position: nine
// minimums without a branch (the sums are too mixed to predict).
PairError combine_sides(const uint8_t reference_side[9], const uint8_t sample_side[9])
{
    unsigned least = ~0u;
    unsigned partial = reference_side[0];
    for (unsigned p = 0; p < 9; ++p) {
        const unsigned sum = unsigned{reference_side[p]} + sample_side[p];
        least = std::min(least, sum << 4 | p);
        partial = std::min(partial, unsigned{reference_side[p]});
    }
    const unsigned total = least >> 4;
    if (total >= kNoPairTotal) return {kNoPairTotal, kNoPosition, static_cast<uint8_t>(partial)};
    return {static_cast<uint8_t>(total), static_cast<uint8_t>(least & 15), static_cast<uint8_t>(partial)};
}
