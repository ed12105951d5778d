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

// The bits set in each nibble value, for counting a byte's bits by its two
// nibbles.
OCR_POSITION_AVX2 __m256i nibble_bit_counts()
{
    return _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3,
                            3, 4);
}

// The bit counts of `bits` added to `bytes` byte by byte: 8 at most a
// register, so a band's four registers stay far inside a byte.
OCR_POSITION_AVX2 __m256i add_bit_counts(__m256i bytes, __m256i bits, __m256i nibble_bits, __m256i low_nibble)
{
    bytes = _mm256_add_epi8(bytes, _mm256_shuffle_epi8(nibble_bits, _mm256_and_si256(bits, low_nibble)));
    return _mm256_add_epi8(bytes,
                           _mm256_shuffle_epi8(nibble_bits, _mm256_and_si256(_mm256_srli_epi16(bits, 4), low_nibble)));
}

// The sum of all 32 byte counts.
OCR_POSITION_AVX2 uint16_t byte_total(__m256i bytes)
{
    const __m256i sums = _mm256_sad_epu8(bytes, _mm256_setzero_si256());
    __m128i sum = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    sum = _mm_add_epi64(sum, _mm_unpackhi_epi64(sum, sum));
    return static_cast<uint16_t>(_mm_cvtsi128_si32(sum));
}

// kChunks registers of rows from frame row `base`, those outside the band
// cleared: the same work whatever the band, so that records of different
// heights meet no branch on their height. The registers lie inside the 32
// source rows and the target rows they meet inside -1 to 32 (base +
// 8 kChunks is at most 32).
template <int kChunks>
OCR_POSITION_AVX2 uint16_t window_total(PositionMove move, const Band& band, int base)
{
    const __m256i nibble_bits = nibble_bit_counts();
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
        bytes = add_bit_counts(bytes, errors, nibble_bits, low_nibble);
    }
    return byte_total(bytes);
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

// ---- The form against a moved target ----------------------------------------
// The rows of the band taken by a masked load, its mask a variable shift of
// the band's row bits: fewer operations than comparing row numbers, where
// a search without the family test counts little else.

namespace position_avx2 {

// kChunks registers of source rows from frame row `base`, shifted by
// `shift`, each row r against meets[r]; only the rows of `inside` (bit r:
// frame row r) are loaded.
template <int kChunks>
OCR_POSITION_AVX2 uint16_t masked_window_total(const uint32_t* source, int shift, const uint32_t* meets,
                                               uint32_t inside, int base)
{
    const __m256i nibble_bits = nibble_bit_counts();
    const __m256i low_nibble = _mm256_set1_epi8(0x0F);
    const uint32_t* target = meets + base;
    // Bit base + i of inside moved to the sign bit of lane i, the mask a
    // masked load takes.
    const __m256i bits = _mm256_set1_epi32(static_cast<int>(inside >> base));
    __m256i bytes = _mm256_setzero_si256();
#pragma GCC unroll 4
    for (int k = 0; k < kChunks; ++k) {
        const __m256i to_sign = _mm256_setr_epi32(31 - 8 * k, 30 - 8 * k, 29 - 8 * k, 28 - 8 * k, 27 - 8 * k,
                                                  26 - 8 * k, 25 - 8 * k, 24 - 8 * k);
        __m256i rows = _mm256_maskload_epi32(reinterpret_cast<const int*>(source + base + 8 * k),
                                             _mm256_sllv_epi32(bits, to_sign));
        rows = shift > 0 ? _mm256_slli_epi32(rows, 1) : shift < 0 ? _mm256_srli_epi32(rows, 1) : rows;
        const __m256i errors = _mm256_andnot_si256(load_rows(target + 8 * k), rows);
        bytes = add_bit_counts(bytes, errors, nibble_bits, low_nibble);
    }
    return byte_total(bytes);
}

// The band's rows against meets (meets[r] for row r), shifted by shift.
OCR_POSITION_AVX2 uint16_t masked_band_total(const Band& band, int shift, const uint32_t* meets)
{
    const uint32_t inside = static_cast<uint32_t>(((uint64_t{1} << band.count) - 1) << band.first);
    if (band.count > 24) return masked_window_total<4>(band.source, shift, meets, inside, 0);
    return masked_window_total<3>(band.source, shift, meets, inside, band.first < 8 ? band.first : 8);
}

}  // namespace position_avx2

// ---- A search's target, moved once --------------------------------------
// A search measures every record at the same position against the same
// dilated sample, so the move can be made on the target once instead of on
// each record: row r of the source then meets row r of the moved target
// unshifted. A source shifted toward bit 31 meets target bit b + 1 at its
// bit b and loses its bit 31, so the moved target is the target shifted
// toward bit 0 with bit 31 set; the other way round for the other shift.

// Frame rows 0 to 31 of the target as the records' rows meet them at move.
OCR_POSITION_AVX2 void move_target(PositionMove move, const uint32_t* target, uint32_t moved[32])
{
    const uint32_t* rows = target + 1 + move.row;  // target[r + 1] is row r; move.row is -1 to 1
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
        __m256i v = position_avx2::load_rows(rows + 8 * k);
        if (move.shift > 0) {
            v = _mm256_or_si256(_mm256_srli_epi32(v, 1), _mm256_set1_epi32(static_cast<int>(0x80000000u)));
        } else if (move.shift < 0) {
            v = _mm256_or_si256(_mm256_slli_epi32(v, 1), _mm256_set1_epi32(1));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(moved + 8 * k), v);
    }
}

// The band's total (band.target unused) against a target that move_target
// moved: the masked form with the move already made.
OCR_POSITION_AVX2 uint16_t moved_total_avx2(const Band& band, const uint32_t moved[32])
{
    return position_avx2::masked_band_total(band, 0, moved);
}
