// Both sides of a pair measured in one call, with every kernel, against the
// two ocr_compare calls of the table method: every pair of each bundled
// font, with abort limits that run through every value 0-255.
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ocr/measure.h"
#include "ocr/measure_kernels.h"
#include "ocr/ocr.h"
#include "ocr/pair_sides.h"
#include "tests/support/paths.h"

namespace {

// The table method is listed too: its single call for both sides is checked against its own two
// separate calls.
constexpr Kernel kKernels[] = {Kernel::table, Kernel::scalar, Kernel::popcnt, Kernel::avx2, Kernel::avx512};

// The bundled font file put into a fresh engine's FontBuffer; the count of
// records OCR0 found, 0 when the file is missing or refused.
int install_font_file(const std::string& name)
{
    std::ifstream file(source_path("samples/" + name), std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ocr = OcrEngine{};
    if (bytes.empty() || bytes.size() > sizeof ocr.font) return 0;
    std::memcpy(&ocr.font, bytes.data(), bytes.size());
    return OCR0() ? ocr.record_count : 0;
}

// Everything one measurement of a pair leaves behind, in the same form for both methods so that
// they can be compared byte by byte.
struct Sides {
    uint8_t reference[9];
    uint8_t sample[9];
    bool all_aborted;
};

// A bitmap row is one 32-bit word, hence 4 bytes from row to row.
void load(const ReferenceRecord& record)
{
    ocr_load_sample(reinterpret_cast<const uint8_t*>(record.bitmap), 0, 32, 32, 4);
}

// The engine keeps the nine errors of one side at a time, so the reference side is copied out
// before the second call overwrites it. all_aborted is overwritten as well and ends up as the
// sample side's.
Sides two_compares(const ReferenceRecord& candidate, uint8_t code)
{
    load(candidate);
    Sides sides{};
    EXPECT_TRUE(ocr_compare(code, kReferenceSide, nullptr, &sides.all_aborted));
    std::memcpy(sides.reference, ocr.position_errors, 9);
    EXPECT_TRUE(ocr_compare(code, kSampleSide, nullptr, &sides.all_aborted));
    std::memcpy(sides.sample, ocr.position_errors, 9);
    return sides;
}

Sides one_call(const ReferenceRecord& candidate, uint8_t code)
{
    load(candidate);
    Sides sides{};
    // The reference side goes to the caller's array, while the sample side stays in the engine,
    // just as after the second of two compares.
    EXPECT_TRUE(compare_both_sides(code, sides.reference));
    std::memcpy(sides.sample, ocr.position_errors, 9);
    sides.all_aborted = ocr.all_aborted;
    return sides;
}

class PairMeasureTest : public testing::TestWithParam<const char*> {};

TEST_P(PairMeasureTest, EveryPairAgreesWithTheTableMethod)
{
    const int records = install_font_file(GetParam());
    ASSERT_GT(records, 0);
    // 7 shares no factor with 256, so turn * 7 cut to a byte takes each value 0-255 once in 256
    // pairs: 0, 7, 14 and so on to 252 at turn 36, then 259 gives 3 at turn 37.
    unsigned turn = 0;
    for (int r = 0; r < records; ++r) {
        ReferenceRecord& reference = ocr_record(static_cast<uint16_t>(r));
        if (ocr_find_reference(reference.code) != r || reference.code == 0xFF) continue;  // not measurable by code
        for (int u = 0; u < records; ++u) {
            const ReferenceRecord& candidate = ocr_record(static_cast<uint16_t>(u));
            // An evaluation's limit, the derivation's, and one more that
            // walks through all of 0-255 over the pairs.
            for (uint8_t limit : {uint8_t{99}, uint8_t{253}, static_cast<uint8_t>(turn++ * 7)}) {
                reference.hi_error_abort = limit;
                // The inner loop leaves another kernel set, so the table method is chosen again
                // before each expected result.
                ocr.kernel = Kernel::table;
                const Sides expected = two_compares(candidate, reference.code);
                for (Kernel kernel : kKernels) {
                    // A kernel the processor lacks the instructions for can't be run, so it is
                    // passed over.
                    if (!kernel_available(kernel)) continue;
                    ocr.kernel = kernel;
                    const Sides got = one_call(candidate, reference.code);
                    // Abort marks are compared along with the counts: a kernel has to give up at
                    // exactly the positions where the table method does.
                    ASSERT_EQ(std::memcmp(got.reference, expected.reference, 9), 0)
                        << u << " against " << r << " kernel " << int(kernel) << " limit " << int{limit};
                    ASSERT_EQ(std::memcmp(got.sample, expected.sample, 9), 0)
                        << u << " against " << r << " kernel " << int(kernel) << " limit " << int{limit};
                    ASSERT_EQ(got.all_aborted, expected.all_aborted);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BundledFonts, PairMeasureTest,
                         testing::Values("sample.fnt", "ocr-a.fnt", "ocr-b.fnt", "dejavu-sans-mono.fnt"));

TEST(PairMeasureLookupTest, CodeWithoutRecordChangesNothing)
{
    ASSERT_GT(install_font_file("sample.fnt"), 0);
    load(ocr_record(0));
    // The two arrays get different fill bytes, so a write to either, or a copy from one to the
    // other, would show.
    std::memset(ocr.position_errors, 0x5A, 9);
    uint8_t reference_side[9];
    std::memset(reference_side, 0xA5, 9);
    EXPECT_FALSE(compare_both_sides(0xFF, reference_side));
    // The search ends at 255 at the latest, since that code has no entry.
    uint8_t unused = 1;
    while (ocr_find_reference(unused) != kNoRecord) ++unused;
    EXPECT_FALSE(compare_both_sides(unused, reference_side));
    for (int p = 0; p < 9; ++p) {
        EXPECT_EQ(ocr.position_errors[p], 0x5A);
        EXPECT_EQ(reference_side[p], 0xA5);
    }
}

// The pairing as a loop that keeps the first smallest sum below 255.
PairError plain_pairing(const uint8_t reference_side[9], const uint8_t sample_side[9])
{
    PairError pair{kNoPairTotal, kNoPosition, reference_side[0]};
    for (uint8_t p = 0; p < 9; ++p) {
        // The sum is wider than a byte: 254 + 254 stays 508, where a byte would wrap to 252 and
        // pass for a usable total.
        const unsigned sum = unsigned{reference_side[p]} + sample_side[p];
        if (sum < pair.total) {
            pair.total = static_cast<uint8_t>(sum);
            pair.position = p;
        }
        // The partial is the lowest reference side at any position, not the one at the chosen
        // position: sides 9, 4 and 1, 9 give total 10 at position 0 but partial 4.
        if (reference_side[p] < pair.partial) pair.partial = reference_side[p];
    }
    return pair;
}

TEST(PairMeasureLookupTest, PairingMatchesThePlainLoop)
{
    std::mt19937 random(99);
    // Entries as the sides give them (small counts, kAborted, kNotMeasured)
    // and any byte at all.
    const uint8_t usual[] = {0, 1, 2, 3, 5, 98, 99, 127, 128, 200, 253, kAborted, kNotMeasured};
    // The two remainders mix the sources: in every six trials one has both sides random, two have
    // both from the table, and three have one of each. The table makes equal sums and sums near
    // 255 frequent, such as 127 + 127 = 254 and 127 + 128 = 255.
    for (int trial = 0; trial < 200000; ++trial) {
        uint8_t reference_side[9], sample_side[9];
        for (int p = 0; p < 9; ++p) {
            reference_side[p] = trial % 2 ? usual[random() % sizeof usual] : static_cast<uint8_t>(random());
            sample_side[p] = trial % 3 ? usual[random() % sizeof usual] : static_cast<uint8_t>(random());
        }
        const PairError got = combine_sides(reference_side, sample_side);
        const PairError expected = plain_pairing(reference_side, sample_side);
        ASSERT_EQ(got.total, expected.total) << trial;
        ASSERT_EQ(got.position, expected.position) << trial;
        ASSERT_EQ(got.partial, expected.partial) << trial;
    }
}

}  // namespace
