#include "ocr/measure_kernels.h"

#include <immintrin.h>

#include <cstring>

#include "ocr/engine.h"
#include "ocr/position_total_avx2.h"

namespace {

constexpr uint8_t kPositions = 9;
constexpr uint8_t kReferenceSideMoves = 1;  // any side but 0 moves the reference

// Moves of the sample side; the reference side moves the reference, so its
// row step and shift are the reverse.
constexpr PositionMove kSampleSideMoves[kPositions] = {
    {0, 0}, {-1, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, 0}, {1, 0}, {0, -1}, {0, 1},
};

// The position whose move on a side is (row, shift).
constexpr uint8_t position_of(int8_t row, int8_t shift, uint8_t side)
{
    const int sign = side == 0 ? 1 : -1;
    for (uint8_t p = 0; p < kPositions; ++p) {
        if (kSampleSideMoves[p].row * sign == row && kSampleSideMoves[p].shift * sign == shift) return p;
    }
    return kPositions;
}

inline uint32_t moved(uint32_t row, int8_t shift)
{
    return shift > 0 ? row << 1 : shift < 0 ? row >> 1 : row;
}

// Target rows are numbered from frame row -1: target[r + 1] is row r.
inline const uint32_t* target_for(const Band& band, PositionMove move)
{
    return band.target + 1 + move.row;
}

// ---- Whole rows, scalar popcount ---------------------------------------
// Two rows a 64-bit word; the mask drops what a shift carries from one row
// into the other.

inline uint64_t load64(const uint32_t* rows)
{
    uint64_t value;
    std::memcpy(&value, rows, sizeof value);
    return value;
}

__attribute__((always_inline)) inline uint16_t scalar_total(PositionMove move, const Band& band)
{
    const uint32_t* source = band.source + band.first;
    const uint32_t* target = target_for(band, move) + band.first;
    const unsigned count = band.count;
    uint64_t total = 0;
    unsigned r = 0;
    if (move.shift > 0) {
        for (; r + 2 <= count; r += 2) {
            const uint64_t s = (load64(source + r) << 1) & 0xFFFFFFFEFFFFFFFEull;
            total += __builtin_popcountll(s & ~load64(target + r));
        }
    } else if (move.shift < 0) {
        for (; r + 2 <= count; r += 2) {
            const uint64_t s = (load64(source + r) >> 1) & 0x7FFFFFFF7FFFFFFFull;
            total += __builtin_popcountll(s & ~load64(target + r));
        }
    } else {
        for (; r + 2 <= count; r += 2) total += __builtin_popcountll(load64(source + r) & ~load64(target + r));
    }
    if (r < count) total += __builtin_popcount(moved(source[r], move.shift) & ~target[r]);
    return static_cast<uint16_t>(total);
}

uint16_t total_scalar(PositionMove move, const Band& band) { return scalar_total(move, band); }

__attribute__((target("popcnt"))) uint16_t total_popcnt(PositionMove move, const Band& band)
{
    return scalar_total(move, band);
}

// ---- AVX2: 8 rows a register ---------------------------------------------
// The band is taken in as few 8-row registers as cover it (three for a band
// of 24 rows), placed so that they lie inside the 32 source rows; lanes
// outside the band are cleared, so counting needs no branch per row. A
// vertical move is a load at another offset of the 34-row target (the
// registers end by row 31, so target rows stay within -1 to 32); a
// horizontal one a shift of each 32-bit lane. Each of the three target
// offsets meets each of the three shifts at one position.

#define OCR_AVX2 __attribute__((target("avx2"), always_inline)) inline

// The registers that cover a band: `count` of them from row `base`.
struct Cover {
    int base;
    int count;
};

inline Cover cover(const Band& band)
{
    const int count = (band.count + 7) / 8;
    const int base = band.first < 32 - 8 * count ? band.first : 32 - 8 * count;
    return {base, count};
}

OCR_AVX2 __m256i load_rows(const uint32_t* rows)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows));
}

// Source rows base + 8k to base + 8k + 7, the rows outside the band cleared.
OCR_AVX2 __m256i band_rows(const Band& band, Cover c, int k)
{
    const __m256i row = _mm256_add_epi32(_mm256_set1_epi32(c.base + 8 * k), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i before = _mm256_cmpgt_epi32(_mm256_set1_epi32(band.first), row);
    const __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(band.first + band.count), row);
    return _mm256_and_si256(_mm256_andnot_si256(before, inside), load_rows(band.source + c.base + 8 * k));
}

OCR_AVX2 __m256i nibble_table()
{
    return _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4,
                            0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4);
}

OCR_AVX2 uint64_t lane_sum(__m256i lanes)
{
    __m128i sum = _mm_add_epi64(_mm256_castsi256_si128(lanes), _mm256_extracti128_si256(lanes, 1));
    sum = _mm_add_epi64(sum, _mm_unpackhi_epi64(sum, sum));
    return static_cast<uint64_t>(_mm_cvtsi128_si64(sum));
}

// Band totals of positions 0 to 7 in 16-bit lanes, and of position 8.
struct Totals {
    __m128i first_eight;
    uint16_t last;
};

// A side's nine totals before the last addition across the two 128-bit
// halves: word p of each half holds a part of position p's total (0-7),
// each 64-bit lane of `last` a part of position 8's.
struct SideParts {
    __m256i first_eight;
    __m256i last;
};

// The sums of absolute differences of positions 0-7 (a part of at most
// 256 in each 64-bit lane) packed into words without saturating, their
// two lanes of a half added by a multiply by one.
OCR_AVX2 SideParts parts_of_sums(const __m256i sums[kPositions])
{
    const __m256i p01 = _mm256_packus_epi32(sums[0], sums[1]), p23 = _mm256_packus_epi32(sums[2], sums[3]);
    const __m256i p45 = _mm256_packus_epi32(sums[4], sums[5]), p67 = _mm256_packus_epi32(sums[6], sums[7]);
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i p0123 = _mm256_madd_epi16(_mm256_packus_epi32(p01, p23), ones);
    const __m256i p4567 = _mm256_madd_epi16(_mm256_packus_epi32(p45, p67), ones);
    return {_mm256_packus_epi32(p0123, p4567), sums[8]};
}

OCR_AVX2 Totals side_totals_of(SideParts parts)
{
    return {_mm_add_epi16(_mm256_castsi256_si128(parts.first_eight), _mm256_extracti128_si256(parts.first_eight, 1)),
            static_cast<uint16_t>(lane_sum(parts.last))};
}

__attribute__((target("avx2"))) uint16_t total_avx2(PositionMove move, const Band& band)
{
    return position_total_avx2(move, band);
}

// A source register after one of the three moves, split into the low and
// the high nibble of each byte: error bits are then counted from the
// nibbles without splitting each error vector anew.
struct Nibbles {
    __m256i low[4];
    __m256i high[4];
};

// The three positions that compare with the target rows r + kRow: each
// position's byte counts over the registers, summed into four 64-bit lanes.
template <uint8_t kSide, int8_t kRow, int kChunks>
OCR_AVX2 void row_step(const uint32_t* target, const Nibbles moved[3], __m256i lanes[kPositions])
{
    constexpr uint8_t kPositionOf[3] = {position_of(kRow, -1, kSide), position_of(kRow, 0, kSide),
                                        position_of(kRow, 1, kSide)};
    static_assert(kPositionOf[0] < kPositions && kPositionOf[1] < kPositions && kPositionOf[2] < kPositions);
    const __m256i nibble_bits = nibble_table();
    __m256i t_low[4], t_high[4];
#pragma GCC unroll 4
    for (int k = 0; k < kChunks; ++k) {
        t_low[k] = load_rows(target + 1 + kRow + 8 * k);
        t_high[k] = _mm256_srli_epi16(t_low[k], 4);  // bits from the next byte meet masked source nibbles
    }
#pragma GCC unroll 3
    for (int shift = 0; shift < 3; ++shift) {
        __m256i bytes = _mm256_setzero_si256();
#pragma GCC unroll 4
        for (int k = 0; k < kChunks; ++k) {
            const __m256i low = _mm256_andnot_si256(t_low[k], moved[shift].low[k]);
            const __m256i high = _mm256_andnot_si256(t_high[k], moved[shift].high[k]);
            bytes = _mm256_add_epi8(bytes, _mm256_shuffle_epi8(nibble_bits, low));
            bytes = _mm256_add_epi8(bytes, _mm256_shuffle_epi8(nibble_bits, high));
        }
        lanes[kPositionOf[shift]] = _mm256_sad_epu8(bytes, _mm256_setzero_si256());
    }
}

// All nine positions of one side over kChunks registers. Byte counts stay
// below 256: at most 8 a register, four registers.
template <uint8_t kSide, int kChunks>
OCR_AVX2 SideParts side_parts_avx2(const Band& band, Cover c)
{
    const __m256i low_nibble = _mm256_set1_epi8(0x0F);
    Nibbles moved[3];
#pragma GCC unroll 4
    for (int k = 0; k < kChunks; ++k) {
        // Each nibble of a moved row read off the plain row by one shift of
        // its own (the move to the left an addition), not by moving the row
        // first and splitting it after.
        const __m256i plain = band_rows(band, c, k);
        moved[0].low[k] = _mm256_and_si256(_mm256_srli_epi32(plain, 1), low_nibble);
        moved[1].low[k] = _mm256_and_si256(plain, low_nibble);
        moved[2].low[k] = _mm256_and_si256(_mm256_add_epi32(plain, plain), low_nibble);
        moved[0].high[k] = _mm256_and_si256(_mm256_srli_epi32(plain, 5), low_nibble);
        moved[1].high[k] = _mm256_and_si256(_mm256_srli_epi32(plain, 4), low_nibble);
        moved[2].high[k] = _mm256_and_si256(_mm256_srli_epi32(plain, 3), low_nibble);
    }
    const uint32_t* target = band.target + c.base;
    __m256i lanes[kPositions];
    row_step<kSide, -1, kChunks>(target, moved, lanes);
    row_step<kSide, 0, kChunks>(target, moved, lanes);
    row_step<kSide, 1, kChunks>(target, moved, lanes);
    return parts_of_sums(lanes);
}

template <uint8_t kSide>
OCR_AVX2 SideParts side_parts(const Band& band)
{
    const Cover c = cover(band);
    switch (c.count) {
    case 1:
        return side_parts_avx2<kSide, 1>(band, c);
    case 2:
        return side_parts_avx2<kSide, 2>(band, c);
    case 3:
        return side_parts_avx2<kSide, 3>(band, c);
    case 4:
        return side_parts_avx2<kSide, 4>(band, c);
    default:
        return {_mm256_setzero_si256(), _mm256_setzero_si256()};  // an empty band
    }
}

OCR_AVX2 Totals totals_avx2(uint8_t side, const Band& band)
{
    return side_totals_of(side == 0 ? side_parts<0>(band) : side_parts<1>(band));
}

__attribute__((target("avx2"))) void band_totals_avx2(uint8_t side, const Band& band, uint16_t totals[kPositions])
{
    const Totals t = totals_avx2(side, band);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(totals), t.first_eight);
    totals[8] = t.last;
}

// The abort rule on eight totals at once: completed below the limit or at 0.
OCR_AVX2 bool entries_from(Totals totals, uint8_t abort_limit, uint8_t entries[kPositions])
{
    const __m128i completed = _mm_or_si128(_mm_cmpgt_epi16(_mm_set1_epi16(abort_limit), totals.first_eight),
                                           _mm_cmpeq_epi16(totals.first_eight, _mm_setzero_si128()));
    const __m128i values = _mm_blendv_epi8(_mm_set1_epi16(kAborted), totals.first_eight, completed);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(entries), _mm_packus_epi16(values, values));
    const bool last_aborted = totals.last != 0 && totals.last >= abort_limit;
    entries[8] = last_aborted ? kAborted : static_cast<uint8_t>(totals.last);
    return _mm_movemask_epi8(completed) == 0 && last_aborted;
}

__attribute__((target("avx2"))) bool entries_avx2(uint8_t side, const Band& band, uint8_t abort_limit,
                                                  uint8_t entries[kPositions])
{
    return entries_from(totals_avx2(side, band), abort_limit, entries);
}

// Both sides of a pair in one call, so the two bands' work overlaps, and
// their totals meet in one register: the reference side's eight in the low
// half, the sample side's in the high half, each position 8 in a 32-bit
// half of one 64-bit sum.
__attribute__((target("avx2"))) bool pair_entries_avx2(const Band& reference_band, const Band& sample_band,
                                                       uint8_t abort_limit, uint8_t reference_entries[kPositions],
                                                       uint8_t sample_entries[kPositions])
{
    const SideParts reference = side_parts<kReferenceSideMoves>(reference_band);
    const SideParts sample = side_parts<0>(sample_band);
    const __m256i totals =
        _mm256_add_epi16(_mm256_permute2x128_si256(reference.first_eight, sample.first_eight, 0x20),
                         _mm256_permute2x128_si256(reference.first_eight, sample.first_eight, 0x31));
    const uint64_t lasts = lane_sum(_mm256_add_epi64(reference.last, _mm256_slli_epi64(sample.last, 32)));
    const __m256i completed = _mm256_or_si256(_mm256_cmpgt_epi16(_mm256_set1_epi16(abort_limit), totals),
                                              _mm256_cmpeq_epi16(totals, _mm256_setzero_si256()));
    const __m256i values = _mm256_blendv_epi8(_mm256_set1_epi16(kAborted), totals, completed);
    const __m256i bytes = _mm256_packus_epi16(values, values);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(reference_entries), _mm256_castsi256_si128(bytes));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(sample_entries), _mm256_extracti128_si256(bytes, 1));
    const ErrorCount reference_last = band_outcome(static_cast<uint16_t>(lasts), abort_limit);
    const ErrorCount sample_last = band_outcome(static_cast<uint16_t>(lasts >> 32), abort_limit);
    reference_entries[8] = reference_last.aborted ? kAborted : static_cast<uint8_t>(reference_last.errors);
    sample_entries[8] = sample_last.aborted ? kAborted : static_cast<uint8_t>(sample_last.errors);
    return (static_cast<uint32_t>(_mm256_movemask_epi8(completed)) >> 16) == 0 && sample_last.aborted;
}

// ---- AVX-512: 16 rows a register, a popcount instruction -------------------
// The same scheme as AVX2 with twice the rows a register, so a band takes
// one register or two, and each row's errors counted by VPOPCNTD. A row
// counts at most 32 and two registers' rows 64, so two positions share a
// 32-bit lane (a band's total is at most 1024, 16 bits) and the eight
// positions 0-7 reach their totals through one tree of additions. The
// lanes outside the band are kept out of the loads by a mask register.
// All lanes of every operation are wanted; some are written in their masked
// form, whose merge source is zero, as GCC 12's unmasked forms start from
// an undefined register that it takes for uninitialized.

#define OCR_AVX512 \
    __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vpopcntdq"), always_inline)) inline

constexpr __mmask16 kAll = 0xFFFF;

// Each row's errors at the three positions that compare with the target
// rows r + kRow, over the registers, in 32-bit lanes.
template <uint8_t kSide, int8_t kRow, int kChunks>
OCR_AVX512 void wide_row_step(const uint32_t* target, const __m512i moved[3][kChunks], __m512i counts[kPositions])
{
    constexpr uint8_t kPositionOf[3] = {position_of(kRow, -1, kSide), position_of(kRow, 0, kSide),
                                        position_of(kRow, 1, kSide)};
    static_assert(kPositionOf[0] < kPositions && kPositionOf[1] < kPositions && kPositionOf[2] < kPositions);
    __m512i rows[kChunks];
#pragma GCC unroll 2
    for (int k = 0; k < kChunks; ++k) rows[k] = _mm512_loadu_si512(target + kRow + 16 * k);
#pragma GCC unroll 3
    for (int shift = 0; shift < 3; ++shift) {
        __m512i sum = _mm512_popcnt_epi32(_mm512_maskz_andnot_epi32(kAll, rows[0], moved[shift][0]));
#pragma GCC unroll 2
        for (int k = 1; k < kChunks; ++k) {
            sum = _mm512_add_epi32(sum, _mm512_popcnt_epi32(_mm512_maskz_andnot_epi32(kAll, rows[k], moved[shift][k])));
        }
        counts[kPositionOf[shift]] = sum;
    }
}

// Positions a and b in the low and the high half of each 32-bit lane.
OCR_AVX512 __m512i two_positions(__m512i a, __m512i b)
{
    return _mm512_or_si512(a, _mm512_maskz_slli_epi32(kAll, b, 16));
}

// The sums of the lanes of four registers, in the four 32-bit lanes.
OCR_AVX512 __m128i four_sums(__m512i v0, __m512i v1, __m512i v2, __m512i v3)
{
    const __m512i t01 = _mm512_add_epi32(_mm512_maskz_unpacklo_epi32(kAll, v0, v1), _mm512_maskz_unpackhi_epi32(kAll, v0, v1));
    const __m512i t23 = _mm512_add_epi32(_mm512_maskz_unpacklo_epi32(kAll, v2, v3), _mm512_maskz_unpackhi_epi32(kAll, v2, v3));
    const __m512i quarters =
        _mm512_add_epi32(_mm512_maskz_unpacklo_epi64(0xFF, t01, t23), _mm512_maskz_unpackhi_epi64(0xFF, t01, t23));
    const __m256i halves = _mm256_add_epi32(_mm512_maskz_extracti64x4_epi64(0xF, quarters, 0),
                                            _mm512_maskz_extracti64x4_epi64(0xF, quarters, 1));
    return _mm_add_epi32(_mm256_castsi256_si128(halves), _mm256_extracti128_si256(halves, 1));
}

OCR_AVX512 uint32_t lane_sum_wide(__m512i v)
{
    const __m256i half = _mm256_add_epi32(_mm512_maskz_extracti64x4_epi64(0xF, v, 0),
                                          _mm512_maskz_extracti64x4_epi64(0xF, v, 1));
    __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(half), _mm256_extracti128_si256(half, 1));
    sum = _mm_add_epi32(sum, _mm_unpackhi_epi64(sum, sum));
    sum = _mm_add_epi32(sum, _mm_srli_epi64(sum, 32));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(sum));
}

// All nine positions of one side over kChunks registers of 16 rows.
template <uint8_t kSide, int kChunks>
OCR_AVX512 Totals side_totals_avx512(const Band& band)
{
    const int base = band.first < 32 - 16 * kChunks ? band.first : 32 - 16 * kChunks;
    // Bit i: row base + i lies in the band.
    const uint32_t inside = static_cast<uint32_t>(((uint64_t{1} << band.count) - 1) << (band.first - base));
    __m512i moved[3][kChunks];
#pragma GCC unroll 2
    for (int k = 0; k < kChunks; ++k) {
        const __mmask16 rows = static_cast<__mmask16>(inside >> (16 * k));
        const __m512i plain = _mm512_maskz_loadu_epi32(rows, band.source + base + 16 * k);
        moved[0][k] = _mm512_maskz_srli_epi32(kAll, plain, 1);
        moved[1][k] = plain;
        moved[2][k] = _mm512_maskz_slli_epi32(kAll, plain, 1);
    }
    const uint32_t* target = band.target + 1 + base;
    __m512i counts[kPositions];
    wide_row_step<kSide, -1, kChunks>(target, moved, counts);
    wide_row_step<kSide, 0, kChunks>(target, moved, counts);
    wide_row_step<kSide, 1, kChunks>(target, moved, counts);
    const __m128i first_eight = four_sums(two_positions(counts[0], counts[1]), two_positions(counts[2], counts[3]),
                                          two_positions(counts[4], counts[5]), two_positions(counts[6], counts[7]));
    return {first_eight, static_cast<uint16_t>(lane_sum_wide(counts[8]))};
}

// One position over kChunks registers of 16 rows, as a search measures
// each candidate.
template <int kChunks>
OCR_AVX512 uint16_t wide_total(PositionMove move, const Band& band)
{
    const int base = band.first < 32 - 16 * kChunks ? band.first : 32 - 16 * kChunks;
    const uint32_t inside = static_cast<uint32_t>(((uint64_t{1} << band.count) - 1) << (band.first - base));
    const uint32_t* target = band.target + 1 + move.row + base;
    __m512i sum = _mm512_setzero_si512();
#pragma GCC unroll 2
    for (int k = 0; k < kChunks; ++k) {
        const __m512i plain = _mm512_maskz_loadu_epi32(static_cast<__mmask16>(inside >> (16 * k)), band.source + base + 16 * k);
        const __m512i moved = move.shift > 0   ? _mm512_maskz_slli_epi32(kAll, plain, 1)
                              : move.shift < 0 ? _mm512_maskz_srli_epi32(kAll, plain, 1)
                                               : plain;
        const __m512i errors = _mm512_maskz_andnot_epi32(kAll, _mm512_loadu_si512(target + 16 * k), moved);
        sum = _mm512_add_epi64(sum, _mm512_popcnt_epi64(errors));
    }
    const __m256i half = _mm256_add_epi64(_mm512_maskz_extracti64x4_epi64(0xF, sum, 0),
                                          _mm512_maskz_extracti64x4_epi64(0xF, sum, 1));
    return static_cast<uint16_t>(lane_sum(half));
}

OCR_AVX512 uint16_t total_avx512(PositionMove move, const Band& band)
{
    if (band.count == 0) return 0;
    return band.count <= 16 ? wide_total<1>(move, band) : wide_total<2>(move, band);
}

template <uint8_t kSide>
OCR_AVX512 Totals side_totals_wide(const Band& band)
{
    if (band.count == 0) return {_mm_setzero_si128(), 0};
    return band.count <= 16 ? side_totals_avx512<kSide, 1>(band) : side_totals_avx512<kSide, 2>(band);
}

OCR_AVX512 Totals totals_avx512(uint8_t side, const Band& band)
{
    return side == 0 ? side_totals_wide<0>(band) : side_totals_wide<1>(band);
}

__attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vpopcntdq"))) void band_totals_avx512(
    uint8_t side, const Band& band, uint16_t totals[kPositions])
{
    const Totals t = totals_avx512(side, band);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(totals), t.first_eight);
    totals[8] = t.last;
}

__attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vpopcntdq"))) bool entries_avx512(
    uint8_t side, const Band& band, uint8_t abort_limit, uint8_t entries[kPositions])
{
    return entries_from(totals_avx512(side, band), abort_limit, entries);
}

__attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vpopcntdq"))) bool pair_entries_avx512(
    const Band& reference_band, const Band& sample_band, uint8_t abort_limit, uint8_t reference_entries[kPositions],
    uint8_t sample_entries[kPositions])
{
    entries_from(totals_avx512(kReferenceSideMoves, reference_band), abort_limit, reference_entries);
    return entries_from(totals_avx512(0, sample_band), abort_limit, sample_entries);
}

// ---- The table method ---------------------------------------------------

inline unsigned half_errors(uint32_t source_half, uint32_t target_half)
{
    const uint32_t errors = source_half & ~target_half & 0xFFFF;
    return errors == 0 ? 0 : ocr.popcount[errors & 0xFF] + ocr.popcount[errors >> 8];
}

// Counts half rows until the count reaches the limit; limit above 1024
// never stops.
ErrorCount table_count(PositionMove move, const Band& band, unsigned limit)
{
    const uint32_t* target = target_for(band, move);
    unsigned count = 0;
    for (unsigned r = band.first; r < unsigned{band.first} + band.count; ++r) {
        const uint32_t source = moved(band.source[r], move.shift);
        for (unsigned half = 0; half < 32; half += 16) {
            const unsigned added = half_errors(source >> half, target[r] >> half);
            if (added == 0) continue;
            count += added;
            if (count >= limit) return {static_cast<uint16_t>(count), true};
        }
    }
    return {static_cast<uint16_t>(count), false};
}

}  // namespace

PositionMove position_move(uint8_t position, uint8_t side)
{
    const PositionMove move = kSampleSideMoves[position < kPositions ? position : 0];
    if (side == 0) return move;
    return {static_cast<int8_t>(-move.row), static_cast<int8_t>(-move.shift)};
}

bool kernel_available(Kernel kernel)
{
    switch (kernel) {
    case Kernel::table:
    case Kernel::scalar:
        return true;
    case Kernel::popcnt:
        return __builtin_cpu_supports("popcnt");
    case Kernel::avx2:
        return __builtin_cpu_supports("avx2");
    case Kernel::avx512:
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
               __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
               __builtin_cpu_supports("avx512vpopcntdq") && __builtin_cpu_supports("avx512vbmi") &&
               __builtin_cpu_supports("avx512bitalg");
    }
    return false;
}

Kernel fastest_kernel()
{
    __builtin_cpu_init();  // also when called before the library's constructors
    if (kernel_available(Kernel::avx512)) return Kernel::avx512;
    if (__builtin_cpu_supports("avx2")) return Kernel::avx2;
    if (__builtin_cpu_supports("popcnt")) return Kernel::popcnt;
    return Kernel::scalar;
}

__attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vpopcntdq"))) uint16_t band_total_avx512(
    uint8_t position, uint8_t side, const Band& band)
{
    return total_avx512(position_move(position, side), band);
}

uint16_t band_total(Kernel kernel, uint8_t position, uint8_t side, const Band& band)
{
    if (kernel == Kernel::avx512) return band_total_avx512(position, side, band);
    const PositionMove move = position_move(position, side);
    switch (kernel) {
    case Kernel::table:
        return table_count(move, band, ~0u).errors;
    case Kernel::scalar:
        return total_scalar(move, band);
    case Kernel::popcnt:
        return total_popcnt(move, band);
    case Kernel::avx2:
        return total_avx2(move, band);
    case Kernel::avx512:
        break;  // above
    }
    return 0;
}

void band_totals(Kernel kernel, uint8_t side, const Band& band, uint16_t totals[kPositions])
{
    if (kernel == Kernel::avx512) {
        band_totals_avx512(side, band, totals);
        return;
    }
    if (kernel == Kernel::avx2) {
        band_totals_avx2(side, band, totals);
        return;
    }
    for (uint8_t p = 0; p < kPositions; ++p) totals[p] = band_total(kernel, p, side, band);
}

bool band_entries(Kernel kernel, uint8_t side, const Band& band, uint8_t abort_limit, uint8_t entries[kPositions])
{
    if (kernel == Kernel::avx512) return entries_avx512(side, band, abort_limit, entries);
    if (kernel == Kernel::avx2) return entries_avx2(side, band, abort_limit, entries);
    bool all_aborted = true;
    for (uint8_t p = 0; p < kPositions; ++p) {
        const ErrorCount outcome = kernel == Kernel::table
                                       ? count_errors_table(p, side, band, abort_limit)
                                       : band_outcome(band_total(kernel, p, side, band), abort_limit);
        entries[p] = outcome.aborted ? kAborted : static_cast<uint8_t>(outcome.errors);
        all_aborted = all_aborted && outcome.aborted;
    }
    return all_aborted;
}

bool pair_entries(Kernel kernel, const Band& reference_band, const Band& sample_band, uint8_t abort_limit,
                  uint8_t reference_entries[kPositions], uint8_t sample_entries[kPositions])
{
    if (kernel == Kernel::avx512) {
        return pair_entries_avx512(reference_band, sample_band, abort_limit, reference_entries, sample_entries);
    }
    if (kernel == Kernel::avx2) {
        return pair_entries_avx2(reference_band, sample_band, abort_limit, reference_entries, sample_entries);
    }
    band_entries(kernel, kReferenceSideMoves, reference_band, abort_limit, reference_entries);
    return band_entries(kernel, 0, sample_band, abort_limit, sample_entries);
}

ErrorCount count_errors_table(uint8_t position, uint8_t side, const Band& band, uint8_t abort_limit)
{
    return table_count(position_move(position, side), band, abort_limit);
}
