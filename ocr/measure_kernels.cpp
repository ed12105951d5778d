#include "ocr/measure_kernels.h"

#include <immintrin.h>

#include <cstring>

#include "ocr/engine.h"

namespace {

constexpr uint8_t kPositions = 9;

// Moves of the sample side; the reference side moves the reference, so its
// row step and shift are the reverse.
constexpr PositionMove kSampleSideMoves[kPositions] = {
    {0, 0}, {-1, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, 0}, {1, 0}, {0, -1}, {0, 1},
};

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
// The source's 32 rows are taken whole, rows outside the band cleared, so
// counting needs no branch per row. A vertical move is a load at another
// offset of the 34-row target; a horizontal one a shift of each 32-bit lane.

struct Rows32 {
    __m256i v[4];
};

__attribute__((target("avx2"))) inline Rows32 band_source(const Band& band)
{
    const __m256i first = _mm256_set1_epi32(band.first);
    const __m256i end = _mm256_set1_epi32(band.first + band.count);
    Rows32 rows;
    for (int k = 0; k < 4; ++k) {
        const __m256i index = _mm256_add_epi32(_mm256_set1_epi32(8 * k), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        // first <= index < end
        const __m256i inside = _mm256_andnot_si256(_mm256_cmpgt_epi32(first, index), _mm256_cmpgt_epi32(end, index));
        const __m256i row = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(band.source + 8 * k));
        rows.v[k] = _mm256_and_si256(row, inside);
    }
    return rows;
}

__attribute__((target("avx2"))) inline Rows32 shifted(const Rows32& rows, int8_t shift)
{
    Rows32 out;
    for (int k = 0; k < 4; ++k) {
        out.v[k] = shift > 0 ? _mm256_slli_epi32(rows.v[k], 1) : shift < 0 ? _mm256_srli_epi32(rows.v[k], 1) : rows.v[k];
    }
    return out;
}

// Four 64-bit lanes, each the error count of 8 rows' bytes.
__attribute__((target("avx2"))) inline __m256i position_counts(const Rows32& source, const uint32_t* target)
{
    const __m256i nibble_bits = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4,
                                                 0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4);
    const __m256i low_nibble = _mm256_set1_epi8(0x0F);
    __m256i bytes = _mm256_setzero_si256();
    for (int k = 0; k < 4; ++k) {
        const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(target + 8 * k));
        const __m256i errors = _mm256_andnot_si256(t, source.v[k]);
        const __m256i lo = _mm256_and_si256(errors, low_nibble);
        const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(errors, 4), low_nibble);
        bytes = _mm256_add_epi8(bytes, _mm256_shuffle_epi8(nibble_bits, lo));
        bytes = _mm256_add_epi8(bytes, _mm256_shuffle_epi8(nibble_bits, hi));
    }
    return _mm256_sad_epu8(bytes, _mm256_setzero_si256());  // at most 256 a lane
}

__attribute__((target("avx2"))) inline uint64_t lane_sum(__m256i lanes)
{
    __m128i sum = _mm_add_epi64(_mm256_castsi256_si128(lanes), _mm256_extracti128_si256(lanes, 1));
    sum = _mm_add_epi64(sum, _mm_unpackhi_epi64(sum, sum));
    return static_cast<uint64_t>(_mm_cvtsi128_si64(sum));
}

__attribute__((target("avx2"))) uint16_t total_avx2(PositionMove move, const Band& band)
{
    const Rows32 source = shifted(band_source(band), move.shift);
    return static_cast<uint16_t>(lane_sum(position_counts(source, target_for(band, move))));
}

// All nine positions from one pass over the source. A band total is at
// most 1024, so four positions share one horizontal sum in 16-bit fields.
__attribute__((target("avx2"))) void totals_avx2(uint8_t side, const Band& band, uint16_t totals[kPositions])
{
    const Rows32 source = band_source(band);
    const Rows32 by_shift[3] = {shifted(source, -1), source, shifted(source, 1)};
    __m256i packed[3] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
    for (uint8_t p = 0; p < kPositions; ++p) {
        const PositionMove move = position_move(p, side);
        const __m256i counts = position_counts(by_shift[move.shift + 1], target_for(band, move));
        packed[p / 4] = _mm256_or_si256(packed[p / 4], _mm256_slli_epi64(counts, 16 * (p % 4)));
    }
    for (uint8_t p = 0; p < kPositions; p += 4) {
        const uint64_t fields = lane_sum(packed[p / 4]);
        for (uint8_t i = 0; i < 4 && p + i < kPositions; ++i) totals[p + i] = static_cast<uint16_t>(fields >> (16 * i));
    }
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
    }
    return false;
}

Kernel fastest_kernel()
{
    if (__builtin_cpu_supports("avx2")) return Kernel::avx2;
    if (__builtin_cpu_supports("popcnt")) return Kernel::popcnt;
    return Kernel::scalar;
}

uint16_t band_total(Kernel kernel, uint8_t position, uint8_t side, const Band& band)
{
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
    }
    return 0;
}

void band_totals(Kernel kernel, uint8_t side, const Band& band, uint16_t totals[kPositions])
{
    if (kernel == Kernel::avx2) {
        totals_avx2(side, band, totals);
        return;
    }
    for (uint8_t p = 0; p < kPositions; ++p) totals[p] = band_total(kernel, p, side, band);
}

ErrorCount count_errors_table(uint8_t position, uint8_t side, const Band& band, uint8_t abort_limit)
{
    return table_count(position_move(position, side), band, abort_limit);
}
