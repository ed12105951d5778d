#include "ocr/sample_kernels.h"

#include <immintrin.h>

#include <cstring>

namespace {

constexpr int kFrameRows = 32;

// Density class of a zone as its two bits: classes 2, 0, 1, 3 in order of
// rising density.
constexpr unsigned zone_class(unsigned count)
{
    return count <= 4 ? 2 : count <= 8 ? 0 : count <= 14 ? 1 : 3;
}

#define OCR_AVX2 __attribute__((target("avx2"), always_inline)) inline

OCR_AVX2 __m256i spread_columns(__m256i rows)
{
    return _mm256_or_si256(rows, _mm256_or_si256(_mm256_slli_epi32(rows, 1), _mm256_srli_epi32(rows, 1)));
}

// Set bits of each byte, from the two nibbles.
OCR_AVX2 __m256i byte_counts(__m256i bits)
{
    const __m256i nibble_bits = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4,
                                                 0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4);
    const __m256i low_nibble = _mm256_set1_epi8(0x0F);
    const __m256i lo = _mm256_and_si256(bits, low_nibble);
    const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(bits, 4), low_nibble);
    return _mm256_add_epi8(_mm256_shuffle_epi8(nibble_bits, lo), _mm256_shuffle_epi8(nibble_bits, hi));
}

// The dilation of four registers of rows 0 to 31 into frame rows -1 to 32.
OCR_AVX2 void dilate_registers(const __m256i rows[4], uint32_t* area)
{
    const __m256i rows_up = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6);    // lane i takes lane i - 1
    const __m256i rows_down = _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 0);  // lane i takes lane i + 1
    __m256i spread[4], up[4], down[4];
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
        spread[k] = spread_columns(rows[k]);
        up[k] = _mm256_permutevar8x32_epi32(spread[k], rows_up);
        down[k] = _mm256_permutevar8x32_epi32(spread[k], rows_down);
    }
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
        // Row 8k - 1 comes from the register above, row 8k + 8 from the one below.
        const __m256i above = _mm256_blend_epi32(up[k], k > 0 ? up[k - 1] : _mm256_setzero_si256(), 0x01);
        const __m256i below = _mm256_blend_epi32(down[k], k < 3 ? down[k + 1] : _mm256_setzero_si256(), 0x80);
        const __m256i dilated = _mm256_or_si256(spread[k], _mm256_or_si256(above, below));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(area + 1 + 8 * k), dilated);
    }
    area[0] = static_cast<uint32_t>(_mm256_cvtsi256_si32(spread[0]));
    area[kFrameRows + 1] = static_cast<uint32_t>(_mm256_extract_epi32(spread[3], 7));
}

OCR_AVX2 __m256i load_rows(const void* rows)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows));
}

// The dilation of 32 whole rows, held in four registers, into frame rows -1
// to 32. Spreading a row across its columns commutes with the OR of rows,
// so each register spreads the OR of its rows with the rows above and
// below, read from the bitmap one row earlier and one later; only above
// row 0 and below row 31, where the bitmap ends, are rows moved across
// lanes.
OCR_AVX2 void dilate_whole_rows(const void* bitmap, const __m256i v[4], uint32_t* area)
{
    const auto* bytes = static_cast<const uint8_t*>(bitmap);
    const __m256i rows_up = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6);    // lane i takes lane i - 1
    const __m256i rows_down = _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 0);  // lane i takes lane i + 1
    const __m256i zero = _mm256_setzero_si256();
    const __m256i above[4] = {_mm256_blend_epi32(_mm256_permutevar8x32_epi32(v[0], rows_up), zero, 0x01), load_rows(bytes + 4 * 7),
                              load_rows(bytes + 4 * 15), load_rows(bytes + 4 * 23)};
    const __m256i below[4] = {load_rows(bytes + 4 * 1), load_rows(bytes + 4 * 9), load_rows(bytes + 4 * 17),
                              _mm256_blend_epi32(_mm256_permutevar8x32_epi32(v[3], rows_down), zero, 0x80)};
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
        const __m256i dilated = spread_columns(_mm256_or_si256(v[k], _mm256_or_si256(above[k], below[k])));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(area + 1 + 8 * k), dilated);
    }
    uint32_t first, last;
    std::memcpy(&first, bytes, sizeof first);
    std::memcpy(&last, bytes + 4 * (kFrameRows - 1), sizeof last);
    area[0] = first | first << 1 | first >> 1;
    area[kFrameRows + 1] = last | last << 1 | last >> 1;
}

// The zone counts in bytes 4q + p (row band q, column band p) reordered to
// zone order 4p + q, stored, and the ZoneCode they give.
OCR_AVX2 ZoneWords zone_words(__m128i by_band, uint8_t counts[16])
{
    const __m128i by_zone = _mm_shuffle_epi8(by_band, _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(counts), by_zone);
    // Low bit: classes 1 and 3 (9 or more). High bit: classes 2 and 3 (at
    // most 4, or 15 or more).
    const __m128i low = _mm_cmpgt_epi8(by_zone, _mm_set1_epi8(8));
    const __m128i high = _mm_or_si128(_mm_cmpgt_epi8(_mm_set1_epi8(5), by_zone), _mm_cmpgt_epi8(by_zone, _mm_set1_epi8(14)));
    return {static_cast<uint16_t>(_mm_movemask_epi8(low)), static_cast<uint16_t>(_mm_movemask_epi8(high))};
}

// The zone counts of the four row bands (one register each): the rows of
// the bands summed a byte column at a time, two bands interleaved at each
// step so that every addition serves two or four bands; in bytes 4q + p.
OCR_AVX2 ZoneWords zone_registers(const __m256i rows[4], uint8_t counts[16])
{
    __m256i bytes[4];
#pragma GCC unroll 4
    for (int q = 0; q < 4; ++q) bytes[q] = byte_counts(rows[q]);
    // Rows r and r + 2 of each half: bands 0 and 1, then 2 and 3, alternate.
    const __m256i b01 = _mm256_add_epi8(_mm256_unpacklo_epi32(bytes[0], bytes[1]), _mm256_unpackhi_epi32(bytes[0], bytes[1]));
    const __m256i b23 = _mm256_add_epi8(_mm256_unpacklo_epi32(bytes[2], bytes[3]), _mm256_unpackhi_epi32(bytes[2], bytes[3]));
    // The four rows of each half, band q in 32-bit lane q.
    const __m256i halves = _mm256_add_epi8(_mm256_unpacklo_epi64(b01, b23), _mm256_unpackhi_epi64(b01, b23));
    return zone_words(_mm_add_epi8(_mm256_castsi256_si128(halves), _mm256_extracti128_si256(halves, 1)), counts);
}

// ---- AVX-512: rows 0-15 and 16-31 in two registers ------------------------
// Operations written in their masked form where GCC 12's unmasked form
// starts from an undefined register that it takes for uninitialized.

#define OCR_AVX512 \
    __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vbmi,avx512bitalg"), always_inline)) inline

constexpr __mmask16 kAllRows = 0xFFFF;

OCR_AVX512 __m512i spread_wide(__m512i rows)
{
    return _mm512_ternarylogic_epi32(rows, _mm512_maskz_slli_epi32(kAllRows, rows, 1),
                                     _mm512_maskz_srli_epi32(kAllRows, rows, 1), 0xFE);  // a | b | c
}

// The dilation of rows 0-15 (low) and 16-31 (high) into frame rows -1 to 32.
OCR_AVX512 void dilate_wide(__m512i low, __m512i high, uint32_t* area)
{
    const __m512i zero = _mm512_setzero_si512();
    const __m512i s0 = spread_wide(low), s1 = spread_wide(high);
    // Lane i of an alignment of (a, b) by k is lane i + k of b then a.
    const __m512i above0 = _mm512_maskz_alignr_epi32(kAllRows, s0, zero, 15);
    const __m512i above1 = _mm512_maskz_alignr_epi32(kAllRows, s1, s0, 15);
    const __m512i below0 = _mm512_maskz_alignr_epi32(kAllRows, s1, s0, 1);
    const __m512i below1 = _mm512_maskz_alignr_epi32(kAllRows, zero, s1, 1);
    _mm512_storeu_si512(area + 1, _mm512_ternarylogic_epi32(s0, above0, below0, 0xFE));
    _mm512_storeu_si512(area + 17, _mm512_ternarylogic_epi32(s1, above1, below1, 0xFE));
    _mm512_mask_storeu_epi32(area, 0x0001, s0);                   // row -1: lane 0 of row 0's spread
    _mm512_mask_storeu_epi32(area + kFrameRows + 1 - 15, 0x8000, s1);  // row 32: lane 15, row 31's
}

// The zone counts of 16 rows: byte popcounts gathered by a byte permutation
// so that each 64-bit lane holds the 8 bytes of one zone (lane 4b + p: row
// band b of the register, column band p), then summed by lane.
OCR_AVX512 __m128i wide_zone_counts(__m512i rows)
{
    alignas(64) static constexpr uint8_t kGather[64] = {
#define OCR_LANE(b, p) 32 * b + p, 32 * b + 4 + p, 32 * b + 8 + p, 32 * b + 12 + p, \
                       32 * b + 16 + p, 32 * b + 20 + p, 32 * b + 24 + p, 32 * b + 28 + p
        OCR_LANE(0, 0), OCR_LANE(0, 1), OCR_LANE(0, 2), OCR_LANE(0, 3),
        OCR_LANE(1, 0), OCR_LANE(1, 1), OCR_LANE(1, 2), OCR_LANE(1, 3),
#undef OCR_LANE
    };
    const __m512i bits = _mm512_popcnt_epi8(rows);
    const __m512i zones = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, _mm512_load_si512(kGather), bits);
    return _mm512_maskz_cvtepi64_epi8(0xFF, _mm512_sad_epu8(zones, _mm512_setzero_si512()));
}

}  // namespace

void dilate_rows_plain(const uint32_t* rows, uint8_t n, uint32_t* area)
{
    if (n > kFrameRows) n = kFrameRows;
    for (int r = 0; r < kFrameRows + 2; ++r) area[r] = 0;
    for (unsigned k = 0; k < n; ++k) {
        const uint32_t row = rows[k];
        if (row == 0) continue;
        const uint32_t spread = row | row >> 1 | row << 1;
        area[k] |= spread;
        area[k + 1] |= spread;
        area[k + 2] |= spread;
    }
}

// Rows past n are masked out of the loads, so they are never read.
__attribute__((target("avx2"))) void dilate_rows_avx2(const uint32_t* rows, uint8_t n, uint32_t* area)
{
    if (n > kFrameRows) n = kFrameRows;
    __m256i loaded[4];
    if (n == kFrameRows) {
        for (int k = 0; k < 4; ++k) loaded[k] = load_rows(rows + 8 * k);
        dilate_whole_rows(rows, loaded, area);
        return;
    } else {
        const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        for (int k = 0; k < 4; ++k) {
            const __m256i wanted = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - 8 * k), lane);
            loaded[k] = _mm256_maskload_epi32(reinterpret_cast<const int*>(rows + 8 * k), wanted);
        }
    }
    dilate_registers(loaded, area);
}

ZoneWords zone_code_table(const uint32_t* bitmap, const uint8_t popcount[256], uint8_t counts[16])
{
    ZoneWords words{0, 0};
    for (unsigned p = 0; p < 4; ++p) {
        for (unsigned q = 0; q < 4; ++q) {
            unsigned count = 0;
            for (unsigned r = 8 * q; r < 8 * q + 8; ++r) count += popcount[(bitmap[r] >> (8 * p)) & 0xFF];
            const unsigned z = 4 * p + q;
            counts[z] = static_cast<uint8_t>(count);
            const unsigned cls = zone_class(count);
            words.low |= static_cast<uint16_t>((cls & 1u) << z);
            words.high |= static_cast<uint16_t>((cls >> 1) << z);
        }
    }
    return words;
}

__attribute__((target("avx2"))) ZoneWords zone_code_avx2(const uint32_t* bitmap, uint8_t counts[16])
{
    __m256i rows[4];
    for (int q = 0; q < 4; ++q) rows[q] = load_rows(bitmap + 8 * q);
    return zone_registers(rows, counts);
}

__attribute__((target("avx2"))) PreparedBitmap prepare_bitmap_avx2(const uint8_t* source, uint32_t rows[32],
                                                                   uint32_t dilated[34], uint8_t counts[16])
{
    __m256i v[4];
    uint32_t empty = 0;
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
        v[k] = load_rows(source + 32 * k);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(rows + 8 * k), v[k]);
        const __m256i zero = _mm256_cmpeq_epi32(v[k], _mm256_setzero_si256());
        empty |= static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(zero))) << (8 * k);
    }
    dilate_whole_rows(source, v, dilated);
    return {~empty, zone_registers(v, counts)};
}

// Rows past n are masked out of the loads, so they are never read.
__attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vbmi,avx512bitalg"))) void dilate_rows_avx512(
    const uint32_t* rows, uint8_t n, uint32_t* area)
{
    if (n > kFrameRows) n = kFrameRows;
    const uint32_t wanted = static_cast<uint32_t>((uint64_t{1} << n) - 1);
    dilate_wide(_mm512_maskz_loadu_epi32(static_cast<__mmask16>(wanted), rows),
                _mm512_maskz_loadu_epi32(static_cast<__mmask16>(wanted >> 16), rows + 16), area);
}

__attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vbmi,avx512bitalg"))) PreparedBitmap prepare_bitmap_avx512(
    const uint8_t* source, uint32_t rows[32], uint32_t dilated[34], uint8_t counts[16])
{
    const __m512i low = _mm512_loadu_si512(source), high = _mm512_loadu_si512(source + 64);
    _mm512_storeu_si512(rows, low);
    _mm512_storeu_si512(rows + 16, high);
    const uint32_t inked = uint32_t{_mm512_test_epi32_mask(low, low)} | uint32_t{_mm512_test_epi32_mask(high, high)} << 16;
    dilate_wide(low, high, dilated);
    return {inked, zone_words(_mm_unpacklo_epi64(wide_zone_counts(low), wide_zone_counts(high)), counts)};
}
