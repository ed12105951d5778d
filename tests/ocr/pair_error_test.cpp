// The pair computation on pairs worked out by hand, and the pairing of the
// two sides' nine errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "ocr/font_records.h"
#include "ocr/ocr.h"
#include "ocr/pair_error.h"
#include "tests/fonteval/font_fixture.h"

namespace {

// The font's bytes in a fresh engine's FontBuffer, accepted by OCR0, with
// the evaluations' limits in place of the file's.
bool install_for_evaluation(const std::string& bytes)
{
    ocr = OcrEngine{};
    std::memcpy(&ocr.font, bytes.data(), std::min(bytes.size(), size_t{kFontBufferBytes}));
    if (!OCR0()) return false;
    reset_error_limits();
    return true;
}

struct SidesCase {
    const char* what;
    uint8_t reference_side[9];
    uint8_t sample_side[9];
    PairError expected;
};

class CombineSidesTest : public ::testing::TestWithParam<SidesCase> {};

TEST_P(CombineSidesTest, SmallestSumItsPositionAndThePartial)
{
    const SidesCase& c = GetParam();
    const PairError pair = combine_sides(c.reference_side, c.sample_side);
    EXPECT_EQ(pair.total, c.expected.total) << c.what;
    EXPECT_EQ(pair.position, c.expected.position) << c.what;
    EXPECT_EQ(pair.partial, c.expected.partial) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CombineSidesTest,
    ::testing::Values(
        SidesCase{"the lowest sum is not at the lowest side",
                  {9, 4, 9, 9, 9, 9, 9, 9, 9}, {1, 9, 9, 9, 9, 9, 9, 9, 9}, {10, 0, 4}},
        SidesCase{"equal sums: the first position",
                  {20, 20, 5, 20, 20, 20, 20, 3, 20}, {20, 20, 2, 20, 20, 20, 20, 4, 20}, {7, 2, 3}},
        SidesCase{"an aborted side with a clean other side sums to 254",
                  {254, 254, 254, 254, 254, 254, 254, 254, 254}, {0, 1, 1, 1, 1, 1, 1, 1, 1}, {254, 0, 254}},
        SidesCase{"sums of 255 and more are left out: no total, no position",
                  {254, 254, 254, 254, 254, 254, 254, 254, 254}, {1, 2, 254, 1, 1, 1, 1, 1, 1}, {255, kNoPosition, 254}},
        SidesCase{"only the last position is usable",
                  {254, 254, 254, 254, 254, 254, 254, 254, 30}, {9, 9, 9, 9, 9, 9, 9, 9, 40}, {70, 8, 30}}));

// Totals of the plus font: see the error matrix test of fonteval (16, 32, 48).
// H against V: V's 24 pixels less the 8 that H's dilation covers (rows
// 14-17) are the reference side at every position; H's 40 less the 8 in
// V's dilated columns 14-17 the sample side. The low bar (code 7, rows
// 17-18) meets H two rows up: at position 1 (sample one pixel left and one
// row up) both sides are clean, as at 3 and 5, and 1 is the first.
struct PairCase {
    uint8_t sample;
    uint8_t reference;
    PairError expected;
};

class PairErrorTest : public ::testing::TestWithParam<PairCase> {};

TEST_P(PairErrorTest, HandWorkedPairsOfThePlusFont)
{
    ASSERT_TRUE(install_for_evaluation(plus_font_with_variant()));
    const PairCase& c = GetParam();
    const PairError pair =
        pair_error(slot_of(*find_record_by_code(c.sample)), slot_of(*find_record_by_code(c.reference)));
    EXPECT_EQ(pair.total, c.expected.total);
    EXPECT_EQ(pair.position, c.expected.position);
    EXPECT_EQ(pair.partial, c.expected.partial);
}

INSTANTIATE_TEST_SUITE_P(Cases, PairErrorTest,
                         ::testing::Values(PairCase{'H', 'V', {48, 0, 16}}, PairCase{'V', 'H', {48, 0, 32}},
                                           PairCase{'D', 'H', {32, 0, 32}}, PairCase{'H', 'D', {32, 0, 0}},
                                           PairCase{'H', 'P', {16, 0, 16}}, PairCase{'P', 'H', {16, 0, 0}},
                                           PairCase{7, 'H', {0, 1, 0}}, PairCase{'H', 7, {0, 2, 0}}));

}  // namespace
