// Every counting kernel against the table method, on random images and on
// the pairs of a realistic font, at all positions, on both sides.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "bench/ocr/bench_font.h"
#include "ocr/measure_kernels.h"
#include "ocr/ocr.h"
#include "tests/ocr/font_fixture.h"

namespace {

// Limits crowd both ends of the uint8_t range, where an off-by-one or a wrapped count would show,
// with 15 and 99 in between.
constexpr uint8_t kLimits[] = {0, 1, 2, 15, 99, 253, 254, 255};
// Kernel::table is left out because it supplies the expected values.
constexpr Kernel kFastKernels[] = {Kernel::scalar, Kernel::popcnt, Kernel::avx2, Kernel::avx512};

// Checks one band on one side with every kernel against the table method.
void expect_kernels_agree(uint8_t side, const Band& band)
{
    // Totals need 16 bits: a band of 32 rows with 32 pixels each has 1024 pixels, far more than a
    // byte can count.
    uint16_t table_totals[9];
    for (uint8_t p = 0; p < 9; ++p) table_totals[p] = band_total(Kernel::table, p, side, band);
    for (Kernel kernel : kFastKernels) {
        // A kernel that is not available on the running machine is skipped, so what is covered
        // depends on where the test runs.
        if (!kernel_available(kernel)) continue;
        SCOPED_TRACE(static_cast<int>(kernel));
        uint16_t totals[9];
        // Each kernel is asked twice, for nine positions in one call and for one position at a
        // time, and both answers must match the table.
        band_totals(kernel, side, band, totals);
        for (uint8_t p = 0; p < 9; ++p) {
            ASSERT_EQ(band_total(kernel, p, side, band), table_totals[p]) << "position " << int{p};
            ASSERT_EQ(totals[p], table_totals[p]) << "position " << int{p};
        }
    }
    for (uint8_t limit : kLimits) {
        uint8_t expected[9];
        bool expected_all_aborted = true;
        for (uint8_t p = 0; p < 9; ++p) {
            const ErrorCount table = count_errors_table(p, side, band, limit);
            expected[p] = table.aborted ? kAborted : static_cast<uint8_t>(table.errors);
            // Stays true only while each position so far was aborted; a single finished position
            // makes it false for good.
            expected_all_aborted = expected_all_aborted && table.aborted;
        }
        // The table kernel takes part here as well, since band_entries is a separate route from
        // the count_errors_table calls that give the expected entries.
        for (Kernel kernel : {Kernel::table, Kernel::scalar, Kernel::popcnt, Kernel::avx2, Kernel::avx512}) {
            if (!kernel_available(kernel)) continue;
            uint8_t entries[9];
            ASSERT_EQ(band_entries(kernel, side, band, limit, entries), expected_all_aborted);
            ASSERT_EQ(std::memcmp(entries, expected, 9), 0) << "kernel " << int(kernel) << " limit " << int{limit};
        }
    }
    for (uint8_t p = 0; p < 9; ++p) {
        for (uint8_t limit : kLimits) {
            const ErrorCount table = count_errors_table(p, side, band, limit);
            const ErrorCount fast = count_errors(p, side, band, limit);
            // Only the outcome is compared for an aborted count. Methods may stop at different
            // points, so their partial counts need not agree; a finished count must equal the full
            // total.
            ASSERT_EQ(fast.aborted, table.aborted) << int{p} << " limit " << int{limit};
            if (!table.aborted) {
                ASSERT_EQ(fast.errors, table.errors);
                ASSERT_EQ(table.errors, table_totals[p]);
            } else {
                // The table stops after the half row that reached the limit.
                ASSERT_GE(table.errors, limit);
                // Half a row adds at most 16 errors to a count that was still below the limit.
                // With limit 15 the count can go from 14 to 30; with limit 0 the first half row
                // can give exactly 16.
                ASSERT_LE(table.errors, limit + 16);
                // Later rows can only add errors, so the full total is at least the limit whenever
                // the count was aborted.
                ASSERT_GE(table_totals[p], limit);
            }
        }
    }
}

// A linear congruential generator with a fixed seed in each test, so a failing trial number leads
// to the same images on the next run.
struct Random {
    uint64_t state;
    uint32_t next()
    {
        // The multiplication wraps modulo 2 to the 64th on purpose. The upper half is returned
        // because the low bits of such a generator repeat after short periods.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 32);
    }
    // A row of about density / 8 ink.
    uint32_t row(int density)
    {
        uint32_t value = 0xFFFFFFFF;
        for (int i = 0; i < 3; ++i) value &= (density >> i & 1) ? (value | next()) : next();
        // Density 0 and 8 give an empty and a full row whatever was drawn. The loop has run by
        // then, so a row uses three random numbers at any density.
        return density == 8 ? 0xFFFFFFFF : density == 0 ? 0 : value;
    }
};

TEST(MeasureKernelsTest, RandomImagesAndBands)
{
    ASSERT_TRUE(font_fixture::install({}));  // the popcount table
    Random random{12345};
    uint32_t source[32];
    // Two rows more than the source: rows 0 and 33 are the margin above and below the image.
    uint32_t target[34];
    for (int trial = 0; trial < 3000; ++trial) {
        const int source_density = static_cast<int>(random.next() % 9);
        const int target_density = static_cast<int>(random.next() % 9);
        for (uint32_t& row : source) row = random.row(source_density);
        for (uint32_t& row : target) row = random.row(target_density);
        const uint8_t first = static_cast<uint8_t>(random.next() % 33);
        // The band stays inside the 32 source rows: first 30 allows a count of 0 to 2. With first
        // 32 the divisor is 1, not 0, and the band is empty.
        const uint8_t count = static_cast<uint8_t>(random.next() % (33 - first));
        // Every tenth trial runs the band down to the last row, which a random count seldom does.
        const Band band{source, first, trial % 10 == 0 ? static_cast<uint8_t>(32 - first) : count, target};
        SCOPED_TRACE(trial);
        expect_kernels_agree(kSampleSide, band);
        expect_kernels_agree(kReferenceSide, band);
        // A fatal failure inside the helper only returns from the helper. Without this check the
        // remaining trials would go on and repeat the failure.
        if (HasFatalFailure()) return;
    }
}

// Both sides in one call with every kernel, as the table method gives them
// side by side: bands of every length on each side (one side empty, one a
// register longer than the other), all limits.
TEST(MeasureKernelsTest, PairEntriesOfRandomBands)
{
    ASSERT_TRUE(font_fixture::install({}));
    Random random{777};
    uint32_t sources[2][32];
    uint32_t targets[2][34];
    for (int trial = 0; trial < 2000; ++trial) {
        // The two bands get their own start, length and images, so a kernel that handles both at
        // once cannot rely on equal lengths.
        Band bands[2];
        for (int b = 0; b < 2; ++b) {
            const int source_density = static_cast<int>(random.next() % 9);
            const int target_density = static_cast<int>(random.next() % 9);
            for (uint32_t& row : sources[b]) row = random.row(source_density);
            for (uint32_t& row : targets[b]) row = random.row(target_density);
            const uint8_t first = static_cast<uint8_t>(random.next() % 33);
            const uint8_t count = static_cast<uint8_t>(random.next() % (33 - first));
            bands[b] = Band{sources[b], first, count, targets[b]};
        }
        const Band& reference = bands[0];
        const Band& sample = bands[1];
        SCOPED_TRACE(trial);
        for (uint8_t limit : kLimits) {
            uint8_t expected_reference[9], expected_sample[9];
            // The result for the reference side is dropped on purpose. The value that pair_entries
            // returns is compared with that of the sample side alone, as the next call gives it.
            band_entries(Kernel::table, kReferenceSide, reference, limit, expected_reference);
            const bool expected_all_aborted = band_entries(Kernel::table, kSampleSide, sample, limit, expected_sample);
            for (Kernel kernel : kFastKernels) {
                if (!kernel_available(kernel)) continue;
                uint8_t reference_entries[9], sample_entries[9];
                ASSERT_EQ(pair_entries(kernel, reference, sample, limit, reference_entries, sample_entries),
                          expected_all_aborted);
                ASSERT_EQ(std::memcmp(reference_entries, expected_reference, 9), 0)
                    << "kernel " << int(kernel) << " limit " << int{limit};
                // Both arrays are checked in full, so entries swapped between the sides or written
                // to the wrong position are caught.
                ASSERT_EQ(std::memcmp(sample_entries, expected_sample, 9), 0)
                    << "kernel " << int(kernel) << " limit " << int{limit};
            }
        }
    }
}

TEST(MeasureKernelsTest, EdgeRowsAndColumns)
{
    ASSERT_TRUE(font_fixture::install({}));
    uint32_t source[32];
    uint32_t target[34] = {};
    for (uint32_t& row : source) row = 0x80000001;  // both edge columns
    target[0] = target[33] = 0xFFFFFFFF;            // the margin rows only
    for (uint8_t first : {0, 1, 30, 31}) {
        // Begins with an empty band and ends at the last row. For first 31 that gives counts 0 and
        // 1, for first 0 all of 0 to 32.
        for (uint8_t count = 0; first + count <= 32; ++count) {
            // The trace number holds both values: 3002 means first 30 and count 2.
            SCOPED_TRACE(first * 100 + count);
            expect_kernels_agree(kSampleSide, Band{source, first, count, target});
            expect_kernels_agree(kReferenceSide, Band{source, first, count, target});
        }
    }
}

TEST(MeasureKernelsTest, AllPairsOfARealisticFont)
{
    ASSERT_TRUE(bench_font::install());
    for (int u = 0; u < bench_font::kReferences; ++u) {
        const ReferenceRecord& candidate = ocr.font.slots[u];
        // Each reference bitmap in turn plays the sample, so the pairs include each reference
        // against itself.
        ocr_load_sample(reinterpret_cast<const uint8_t*>(candidate.bitmap), 0, 32, 32, 4);
        for (int r = 0; r < bench_font::kReferences; ++r) {
            const ReferenceRecord& reference = ocr.font.slots[r];
            SCOPED_TRACE(u * 1000 + r);
            expect_kernels_agree(kReferenceSide, reference_band(reference));
            // Called for its side effect: it leaves the dilated image of this reference in the
            // engine, and the band below reads those rows. Building the band without this call
            // would use the image of another reference.
            ASSERT_TRUE(ocr_compare(reference.code, kSampleSide, nullptr, nullptr));
            // The band starts at the first row with ink and runs to the bottom. Five empty rows at
            // the top give first 5 and count 27.
            const Band sample{ocr.sample.rows, ocr.sample.leading_empty_rows,
                              static_cast<uint8_t>(32 - ocr.sample.leading_empty_rows),
                              ocr.dilated_reference.rows};
            expect_kernels_agree(kSampleSide, sample);
            if (HasFatalFailure()) return;
        }
    }
}

// The entries that ocr_compare stores follow the table method.
TEST(MeasureKernelsTest, CompareStoresTheTableOutcome)
{
    ASSERT_TRUE(bench_font::install());
    // The steps of 5 and 3 thin out the pairs, because each pair is run with five limits on two
    // sides.
    for (int u = 0; u < bench_font::kReferences; u += 5) {
        ocr_load_sample(reinterpret_cast<const uint8_t*>(ocr.font.slots[u].bitmap), 0, 32, 32, 4);
        for (int r = 0; r < bench_font::kReferences; r += 3) {
            ReferenceRecord& reference = ocr.font.slots[r];
            for (uint8_t limit : {0, 1, 30, 99, 255}) {
                // The limit is not an argument of ocr_compare; it comes from the record, so it is
                // changed in the font in memory before each comparison.
                reference.hi_error_abort = limit;
                for (uint8_t side : {kSampleSide, kReferenceSide}) {
                    bool all_aborted = false;
                    ASSERT_TRUE(ocr_compare(reference.code, side, nullptr, &all_aborted));
                    // Built after ocr_compare, which has by then put the matching dilated
                    // reference in place for the sample side.
                    const Band band = side == kSampleSide
                                          ? Band{ocr.sample.rows, ocr.sample.leading_empty_rows,
                                                 static_cast<uint8_t>(32 - ocr.sample.leading_empty_rows),
                                                 ocr.dilated_reference.rows}
                                          : reference_band(reference);
                    bool expected_all_aborted = true;
                    for (uint8_t p = 0; p < 9; ++p) {
                        const ErrorCount table = count_errors_table(p, side, band, limit);
                        const uint8_t entry = table.aborted ? kAborted : static_cast<uint8_t>(table.errors);
                        ASSERT_EQ(ocr.position_errors[p], entry) << u << " " << r << " " << int{p};
                        if (!table.aborted) expected_all_aborted = false;
                    }
                    ASSERT_EQ(all_aborted, expected_all_aborted);
                }
            }
        }
    }
}

// The engine entries give the same entries with every kernel, and with
// the kernel of a fresh engine.
TEST(MeasureKernelsTest, EntriesAgreeAcrossKernels)
{
    ASSERT_TRUE(bench_font::install());
    // Saved before the loops overwrite ocr.kernel, so that the engine's own choice can be tested
    // beside the named ones.
    const Kernel fastest = ocr.kernel;
    for (int u = 0; u < bench_font::kReferences; u += 4) {
        for (int r = 1; r < bench_font::kReferences; r += 9) {
            ReferenceRecord& reference = ocr.font.slots[r];
            // Spreads the limits over the byte range from one reference to the next: r = 1 gives
            // 37, r = 10 gives 114, r = 19 gives 191.
            reference.hi_error_abort = static_cast<uint8_t>(r * 37 % 256);
            for (uint8_t side : {kSampleSide, kReferenceSide}) {
                // 0xFF is not passed on as a position; it selects ocr_compare, which covers all
                // nine. The value 9 is one past the last position and does go to ocr_compare_at,
                // which must still succeed and agree across kernels.
                for (uint8_t position : {0, 3, 8, 9, 0xFF}) {
                    uint8_t expected[9];
                    bool expected_all_aborted = false;
                    bool first = true;
                    for (Kernel kernel : {Kernel::table, Kernel::scalar, Kernel::popcnt, Kernel::avx2, Kernel::avx512, fastest}) {
                        if (!kernel_available(kernel)) continue;
                        ocr.kernel = kernel;
                        // Forces the dilated reference to be built again for each kernel.
                        // Otherwise a later kernel could be compared using the image held from an
                        // earlier one.
                        reset_dilated_reference();
                        ocr_load_sample(reinterpret_cast<const uint8_t*>(ocr.font.slots[u].bitmap), 0, 32, 32, 4);
                        bool all_aborted = false;
                        const bool ok = position == 0xFF
                                            ? ocr_compare(reference.code, side, nullptr, &all_aborted)
                                            : ocr_compare_at(reference.code, side, position, nullptr, &all_aborted);
                        ASSERT_TRUE(ok);
                        // The first available kernel in the list sets the expected entries and the
                        // later ones are held to them. The table kernel stands first for that
                        // reason.
                        if (first) {
                            std::memcpy(expected, ocr.position_errors, 9);
                            expected_all_aborted = all_aborted;
                            first = false;
                        }
                        // All nine entries are compared even when one position was asked for, so
                        // the kernels must also agree on what the other eight hold.
                        ASSERT_EQ(std::memcmp(ocr.position_errors, expected, 9), 0)
                            << u << " " << r << " kernel " << int(kernel) << " position " << int{position};
                        ASSERT_EQ(all_aborted, expected_all_aborted);
                    }
                }
            }
        }
    }
}

}  // namespace
