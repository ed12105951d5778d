// The pairing of a sample's two measurements against one reference: the
// reference side and the sample side at the same nine displacements. The
// limit derivation, the font evaluations and the tools all pair the sides
// here, so their pair errors cannot disagree.
#pragma once

#include <cstdint>

constexpr uint8_t kNoPosition = 0xFF;
constexpr uint8_t kNoPairTotal = 255;

struct PairError {
    // The smallest sum of the two sides' errors at one position (both sides
    // measured at the same displacement); sums of 255 and more are left
    // out, and 255 means that no position had a usable sum. With the
    // evaluation limit of 99 a side counts 0-98 or 254 (aborted), so a
    // total is 0-196 when neither side aborted.
    uint8_t total;
    // The position (0-8) of that smallest sum, the first of equal sums;
    // kNoPosition when total is 255.
    uint8_t position;
    // The lowest reference-side error over the nine positions: the errors
    // contributed by the reference's pixels alone. 254 when that side
    // aborted everywhere.
    uint8_t partial;
};

// Pairs nine reference-side errors with the nine sample-side errors of the
// same displacements. Inline: every pair of a matrix or a derivation comes
// through here, and a call returning the three bytes costs more than the
// pairing.
inline PairError combine_sides(const uint8_t reference_side[9], const uint8_t sample_side[9])
{
    // The smallest sum and its position as one key, sum x 16 + position,
    // so that the least key is the smallest sum at its first position: nine
    // minimums without a branch (the sums are too mixed to predict).
    unsigned least = ~0u;
    unsigned partial = reference_side[0];
    for (unsigned p = 0; p < 9; ++p) {
        const unsigned sum = unsigned{reference_side[p]} + sample_side[p];
        const unsigned key = sum << 4 | p;
        least = key < least ? key : least;
        partial = reference_side[p] < partial ? reference_side[p] : partial;
    }
    const unsigned total = least >> 4;
    if (total >= kNoPairTotal) return {kNoPairTotal, kNoPosition, static_cast<uint8_t>(partial)};
    return {static_cast<uint8_t>(total), static_cast<uint8_t>(least & 15), static_cast<uint8_t>(partial)};
}
