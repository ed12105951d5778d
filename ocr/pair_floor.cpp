// The floor under a pair's error from its rows' and columns' ink counts.
#include "ocr/pair_floor.h"

#include <algorithm>
#include <array>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "ocr/ocr.h"
#include "ocr/sample.h"


namespace {

// Byte b of kSpread[v] is bit b of v: eight columns' counts grow a byte
// each with one addition.
constexpr std::array<uint64_t, 256> kSpread = [] {
    // A bit of v becomes the low bit of its own byte: v = 5 (bits 0 and 2) gives 0x10001, so bytes
    // 0 and 2 each count one.
    std::array<uint64_t, 256> spread{};
    for (unsigned v = 0; v < 256; ++v)
        for (unsigned b = 0; b < 8; ++b) spread[v] |= uint64_t{(v >> b) & 1} << (8 * b);
    return spread;
}();

// Adds a row's pixels to the counts of its columns, eight to a word (at
// most 34 rows: no byte overflows).
void add_columns(uint32_t row, uint64_t columns[4])
{
    // Word k holds the columns of bits 8k to 8k + 7, so a row of 0x100 adds one to the low byte of
    // columns[1] alone.
    for (int k = 0; k < 4; ++k) columns[k] += kSpread[(row >> (8 * k)) & 0xFF];
}

// Unpacks by shifting, so to[c] is the count of bit c whatever the byte order of the machine.
void store_columns(const uint64_t columns[4], uint8_t* to)
{
    for (int k = 0; k < 4; ++k)
        for (int b = 0; b < 8; ++b) to[8 * k + b] = static_cast<uint8_t>(columns[k] >> (8 * b));
}

}  // namespace

namespace {

// Inlined by force so that the body is compiled anew inside counts_popcnt, with that function's
// instruction set.
[[gnu::always_inline]] inline InkCounts counts_here(const uint32_t rows[32], uint8_t first, uint8_t count,
                                                     const uint32_t dilated[34])
{
    // Rows outside the band must stay 0, since a zero count can have no excess over its target.
    InkCounts ink{};
    // The sum is taken as unsigned and clipped: first 30 with count 5 ends at 32, not 35.
    const unsigned end = std::min(32u, unsigned{first} + count);
    uint64_t columns[4] = {};
    for (unsigned r = first; r < end; ++r) {
        const uint32_t row = rows[r];
        // A shift drops bit 0 or bit 31. Row 0x80000001 has 2 pixels but 1 after either shift, so
        // 1 is stored; storing 2 could lift the floor above the true error of a shifted position.
        const int fewest = std::min({std::popcount(row), std::popcount(row >> 1), std::popcount(row << 1)});
        ink.source_rows[r] = static_cast<uint8_t>(fewest);
        // Columns take the row unshifted; a sideways move is covered later by the three offsets
        // into target_columns.
        add_columns(row, columns);
    }
    store_columns(columns, ink.source_columns);
    uint64_t dilated_columns[4] = {};
    // All 34 rows count, also those the band does not meet at some position. That can only raise a
    // target count, and so only lower the floor.
    for (unsigned r = 0; r < 34; ++r) {
        ink.target_rows[r] = static_cast<uint8_t>(std::popcount(dilated[r]));
        add_columns(dilated[r], dilated_columns);
    }
    store_columns(dilated_columns, ink.target_columns + 1);
    // A source column holds at most 32 pixels, so its excess over 255 is always 0.
    ink.target_columns[0] = ink.target_columns[33] = 255;
    return ink;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Built for the baseline x86-64, std::popcount is a call into the
// compiler's runtime; built with the popcount instruction too, and chosen
// by the engine's kernel (not by the loader, which would cost every start).
__attribute__((target("popcnt"))) InkCounts counts_popcnt(const uint32_t rows[32], uint8_t first, uint8_t count,
                                                          const uint32_t dilated[34])
{
    return counts_here(rows, first, count, dilated);
}
#endif

}  // namespace

InkCounts ink_counts_of(const uint32_t rows[32], uint8_t first, uint8_t count, const uint32_t dilated[34])
{
#if defined(__x86_64__) && defined(__GNUC__)
    // The comparison relies on the order of the Kernel values: popcnt and those above it take this
    // path.
    if (ocr.kernel >= Kernel::popcnt) return counts_popcnt(rows, first, count, dilated);
#endif
    return counts_here(rows, first, count, dilated);
}

namespace {

#if defined(__SSE2__)
// The least over the three displacements of the source's excess over the
// target it meets, summed over the 32 counts.
unsigned least_excess(const uint8_t source[32], const uint8_t target[34])
{
    // The aligned loads need the alignas(16) of the source arrays; the target is read at odd
    // offsets and must be loaded unaligned.
    const __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(source));
    const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(source + 16));
    unsigned least = ~0u;
    // Target index 0 stands for row or column -1, so shifts 0, 1 and 2 pair count i with i - 1, i
    // and i + 1. The last byte read is index 33.
    for (int shift = 0; shift < 3; ++shift) {
        const __m128i t_low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + shift));
        const __m128i t_high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + 16 + shift));
        // The subtraction saturates at 0: 10 against 7 adds 3, 5 against 9 adds nothing, so a
        // surplus in one row cannot hide an excess in another.
        const __m128i excess = _mm_add_epi64(_mm_sad_epu8(_mm_subs_epu8(low, t_low), _mm_setzero_si128()),
                                             _mm_sad_epu8(_mm_subs_epu8(high, t_high), _mm_setzero_si128()));
        const unsigned sum = static_cast<unsigned>(_mm_cvtsi128_si32(excess)) +
                             static_cast<unsigned>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(excess, excess)));
        least = std::min(least, sum);
    }
    return least;
}
#else
unsigned least_excess(const uint8_t source[32], const uint8_t target[34])
{
    unsigned least = ~0u;
    for (int shift = 0; shift < 3; ++shift) {
        unsigned sum = 0;
        for (int i = 0; i < 32; ++i) sum += source[i] > target[i + shift] ? source[i] - target[i + shift] : 0;
        least = std::min(least, sum);
    }
    return least;
}
#endif

// One side's floor: its band's pixels outside the other's dilation.
unsigned side_floor(const InkCounts& source, const InkCounts& target)
{
    // The larger, not the sum: rows and columns count the same pixels, so adding them could count
    // one error twice.
    return std::max(least_excess(source.source_rows, target.target_rows),
                    least_excess(source.source_columns, target.target_columns));
}

}  // namespace

uint16_t pair_error_floor(const InkCounts& reference, const InkCounts& sample)
{
    // Each side takes its own least displacement, so the sum cannot exceed the sides' sum at any
    // shared position.
    const unsigned floor = side_floor(reference, sample) + side_floor(sample, reference);
    return static_cast<uint16_t>(std::min(floor, unsigned{kFloorCap}));
}

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
#define OCR_FLOOR_AVX2 __attribute__((target("avx2"), always_inline)) inline

// least_excess with the 32 counts in one register.
OCR_FLOOR_AVX2 unsigned least_excess_avx2(const uint8_t source[32], const uint8_t target[34])
{
    // Unaligned, as InkCounts promises only 16 bytes of alignment.
    const __m256i counts = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source));
    unsigned least = ~0u;
    for (int shift = 0; shift < 3; ++shift) {
        const __m256i met = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(target + shift));
        const __m256i excess = _mm256_sad_epu8(_mm256_subs_epu8(counts, met), _mm256_setzero_si256());
        const __m128i halves = _mm_add_epi64(_mm256_castsi256_si128(excess), _mm256_extracti128_si256(excess, 1));
        const unsigned sum = static_cast<unsigned>(_mm_cvtsi128_si32(halves)) +
                             static_cast<unsigned>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(halves, halves)));
        least = std::min(least, sum);
    }
    return least;
}

__attribute__((target("avx2"))) bool floor_reaches_avx2(const InkCounts& reference, const InkCounts& sample,
                                                          unsigned limit)
{
    const unsigned reference_rows = least_excess_avx2(reference.source_rows, sample.target_rows);
    const unsigned sample_rows = least_excess_avx2(sample.source_rows, reference.target_rows);
    // The columns can only raise each side's floor, so rows of 35 and 30 already settle a limit of
    // 60. With the cap, a limit above 253 is never reached.
    if (std::min(reference_rows + sample_rows, unsigned{kFloorCap}) >= limit) return true;
    const unsigned floor =
        std::max(reference_rows, least_excess_avx2(reference.source_columns, sample.target_columns)) +
        std::max(sample_rows, least_excess_avx2(sample.source_columns, reference.target_columns));
    return std::min(floor, unsigned{kFloorCap}) >= limit;
}
#endif

}  // namespace

bool pair_error_floor_reaches(const InkCounts& reference, const InkCounts& sample, unsigned limit)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (ocr.kernel >= Kernel::avx2) return floor_reaches_avx2(reference, sample, limit);
#endif
    // The rows alone tell for most pairs far apart.
    const unsigned rows = least_excess(reference.source_rows, sample.target_rows) +
                          least_excess(sample.source_rows, reference.target_rows);
    return std::min(rows, unsigned{kFloorCap}) >= limit || pair_error_floor(reference, sample) >= limit;
}

InkCounts reference_ink_counts(const ReferenceRecord& r)
{
    uint32_t dilated[34];
    dilate_rows(r.bitmap, 32, dilated);
    // top_offset / 4 is the band's first row: 20 gives row 5. The dilation still covers the whole
    // bitmap.
    return ink_counts_of(r.bitmap, static_cast<uint8_t>(r.top_offset / 4), r.ink_height, dilated);
}

InkCounts sample_ink_counts(const ReferenceRecord& r)
{
    uint32_t dilated[34];
    dilate_rows(r.bitmap, 32, dilated);
    // The band is the whole frame, matching the 32 rows that pair_error loads for a sample.
    return ink_counts_of(r.bitmap, 0, 32, dilated);
}
