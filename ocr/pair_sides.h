// The pairing of a sample's two measurements against one reference: the
// reference side and the sample side at the same nine displacements. The
// limit derivation, the font evaluations and the tools all pair the sides
// here, so their pair errors cannot disagree.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
//   The smallest sum and its position make one key, sum x 16 + position,
// so that the least key is the smallest sum at its first position: minimums
// without a branch (the sums are too mixed to predict), eight at once where
// SSE2 is there.
inline PairError combine_sides(const uint8_t reference_side[9], const uint8_t sample_side[9])
{
    unsigned least = (unsigned{reference_side[8]} + sample_side[8]) << 4 | 8;
    unsigned partial = reference_side[8];
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i reference = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(reference_side));
    const __m128i sample = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(sample_side));
    const __m128i sums = _mm_add_epi16(_mm_unpacklo_epi8(reference, zero), _mm_unpacklo_epi8(sample, zero));
    // Keys reach 510 x 16 + 7, inside the signed 16-bit minimum.
    __m128i keys = _mm_or_si128(_mm_slli_epi16(sums, 4), _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7));
    keys = _mm_min_epi16(keys, _mm_shuffle_epi32(keys, _MM_SHUFFLE(1, 0, 3, 2)));
    keys = _mm_min_epi16(keys, _mm_shuffle_epi32(keys, _MM_SHUFFLE(2, 3, 0, 1)));
    keys = _mm_min_epi16(keys, _mm_shufflelo_epi16(keys, _MM_SHUFFLE(2, 3, 0, 1)));
    const unsigned first_eight = static_cast<uint16_t>(_mm_cvtsi128_si32(keys));
    least = first_eight < least ? first_eight : least;
    // The reference side's minimum: its eight bytes, the upper half made 255.
    __m128i low = _mm_or_si128(reference, _mm_set_epi32(-1, -1, 0, 0));
    low = _mm_min_epu8(low, _mm_srli_si128(low, 8));
    low = _mm_min_epu8(low, _mm_srli_si128(low, 4));
    low = _mm_min_epu8(low, _mm_srli_si128(low, 2));
    low = _mm_min_epu8(low, _mm_srli_si128(low, 1));
    const unsigned first_eight_partial = static_cast<uint8_t>(_mm_cvtsi128_si32(low));
    partial = first_eight_partial < partial ? first_eight_partial : partial;
#else
    for (unsigned p = 0; p < 8; ++p) {
        const unsigned key = (unsigned{reference_side[p]} + sample_side[p]) << 4 | p;
        least = key < least ? key : least;
        partial = reference_side[p] < partial ? reference_side[p] : partial;
    }
#endif
    const unsigned total = least >> 4;
    if (total >= kNoPairTotal) return {kNoPairTotal, kNoPosition, static_cast<uint8_t>(partial)};
    return {static_cast<uint8_t>(total), static_cast<uint8_t>(least & 15), static_cast<uint8_t>(partial)};
}
