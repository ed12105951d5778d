// One position's total of a band with AVX2, inline: the recognition search
// measures record after record at one position, and through calls, each
// with its band built in memory and read back, a record cost twice the
// counting itself.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "ocr/measure.h"
#include "ocr/measure_kernels.h"

#define OCR_POSITION_AVX2 __attribute__((target("avx2"), always_inline)) inline

namespace position_avx2 {

OCR_POSITION_AVX2 __m256i load_rows(const uint32_t* rows)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows));
}

// kChunks registers of rows from frame row `base`, those outside the band
// cleared: the same work whatever the band, so that records of different
// heights meet no branch on their height. The registers lie inside the 32
// source rows and the target rows they meet inside -1 to 32 (base +
// 8 kChunks is at most 32).
template <int kChunks>
OCR_POSITION_AVX2 uint16_t window_total(PositionMove move, const Band& band, int base)
{
    const __m256i nibble_bits = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4,
                                                 0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4);
    const __m256i low_nibble = _mm256_set1_epi8(0x0F);
    const __m256i first = _mm256_set1_epi32(band.first), end = _mm256_set1_epi32(band.first + band.count);
    const uint32_t* target = band.target + 1 + move.row + base;  // target[r + 1] is row r
    __m256i bytes = _mm256_setzero_si256();
#pragma GCC unroll 4
    for (int k = 0; k < kChunks; ++k) {
        const __m256i row = _mm256_add_epi32(_mm256_set1_epi32(base + 8 * k), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        const __m256i inside = _mm256_andnot_si256(_mm256_cmpgt_epi32(first, row), _mm256_cmpgt_epi32(end, row));
        __m256i rows = _mm256_and_si256(inside, load_rows(band.source + base + 8 * k));
        rows = move.shift > 0 ? _mm256_slli_epi32(rows, 1) : move.shift < 0 ? _mm256_srli_epi32(rows, 1) : rows;
        const __m256i errors = _mm256_andnot_si256(load_rows(target + 8 * k), rows);
        bytes = _mm256_add_epi8(bytes, _mm256_shuffle_epi8(nibble_bits, _mm256_and_si256(errors, low_nibble)));
        bytes = _mm256_add_epi8(
            bytes, _mm256_shuffle_epi8(nibble_bits, _mm256_and_si256(_mm256_srli_epi16(errors, 4), low_nibble)));
    }
    const __m256i sums = _mm256_sad_epu8(bytes, _mm256_setzero_si256());
    __m128i sum = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    sum = _mm_add_epi64(sum, _mm_unpackhi_epi64(sum, sum));
    return static_cast<uint16_t>(_mm_cvtsi128_si32(sum));
}

}  // namespace position_avx2

// The band's total at the move, the band inside the frame. Bands of up to
// 24 rows, most of a font's, in three registers placed around them; longer
// ones in all four.
OCR_POSITION_AVX2 uint16_t position_total_avx2(PositionMove move, const Band& band)
{
    if (band.count > 24) return position_avx2::window_total<4>(move, band, 0);
    return position_avx2::window_total<3>(move, band, band.first < 8 ? band.first : 8);
}
