// The floor under a pair's error from its rows' ink counts.
#include "ocr/pair_floor.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

RowInk row_ink_of(const uint32_t rows[32], uint8_t first, uint8_t count, const uint32_t dilated[34])
{
    RowInk ink{};
    const unsigned end = std::min(32u, unsigned{first} + count);
    for (unsigned r = first; r < end; ++r) {
        const uint32_t row = rows[r];
        const int fewest = std::min({std::popcount(row), std::popcount(row >> 1), std::popcount(row << 1)});
        ink.source[r] = static_cast<uint8_t>(fewest);
    }
    for (unsigned r = 0; r < 34; ++r) ink.target[r] = static_cast<uint8_t>(std::popcount(dilated[r]));
    return ink;
}

namespace {

#if defined(__SSE2__)
// The least over the three displacements of the source's excess over the
// target, summed over the rows.
unsigned least_excess(const uint8_t source[32], const uint8_t target[48])
{
    const __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(source));
    const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(source + 16));
    unsigned least = ~0u;
    for (int shift = 0; shift < 3; ++shift) {
        const __m128i t_low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + shift));
        const __m128i t_high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + 16 + shift));
        const __m128i excess = _mm_add_epi64(_mm_sad_epu8(_mm_subs_epu8(low, t_low), _mm_setzero_si128()),
                                             _mm_sad_epu8(_mm_subs_epu8(high, t_high), _mm_setzero_si128()));
        const unsigned sum = static_cast<unsigned>(_mm_cvtsi128_si32(excess)) +
                             static_cast<unsigned>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(excess, excess)));
        least = std::min(least, sum);
    }
    return least;
}
#else
unsigned least_excess(const uint8_t source[32], const uint8_t target[48])
{
    unsigned least = ~0u;
    for (int shift = 0; shift < 3; ++shift) {
        unsigned sum = 0;
        for (int r = 0; r < 32; ++r) sum += source[r] > target[r + shift] ? source[r] - target[r + shift] : 0;
        least = std::min(least, sum);
    }
    return least;
}
#endif

}  // namespace

uint16_t pair_error_floor(const RowInk& reference, const RowInk& sample)
{
    const unsigned floor = least_excess(reference.source, sample.target) + least_excess(sample.source, reference.target);
    return static_cast<uint16_t>(std::min(floor, unsigned{kFloorCap}));
}
