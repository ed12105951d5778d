// Measurement at nine positions: the entries, both sides, the abort rule,
// the cache of the reference's dilation, bands at the edge of the frame.
#include <array>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "bench/ocr/bench_font.h"
#include "ocr/measure.h"
#include "ocr/ocr.h"
#include "tests/ocr/font_fixture.h"

namespace {

using Errors = std::array<uint8_t, 9>;
constexpr uint8_t A = kAborted;
constexpr uint8_t N = kNotMeasured;

// A reference whose band covers rows top to top + height - 1.
ReferenceRecord reference(uint8_t code, uint8_t top, uint8_t height, uint8_t hi_error_abort = 99)
{
    ReferenceRecord r = font_fixture::record(code);
    r.top_offset = static_cast<uint8_t>(4 * top);
    r.ink_height = height;
    r.hi_error_abort = hi_error_abort;
    return r;
}
ReferenceRecord empty_reference(uint8_t code, uint8_t hi_error_abort = 99)
{
    ReferenceRecord r = reference(code, 0, 0, hi_error_abort);
    r.top_offset = 128;
    return r;
}

void load_rows(const uint32_t* rows)
{
    ocr_load_sample(reinterpret_cast<const uint8_t*>(rows), 0, 32, 32, 4);
}

Errors errors() { Errors e; std::memcpy(e.data(), ocr.position_errors, 9); return e; }

Errors measure(uint8_t code, uint8_t side, bool* all_aborted = nullptr)
{
    uint16_t record = kNoRecord;
    bool aborted = false;
    EXPECT_TRUE(ocr_compare(code, side, &record, &aborted));
    EXPECT_EQ(record, ocr_find_reference(code));
    EXPECT_EQ(ocr.all_aborted, aborted);
    if (all_aborted != nullptr) *all_aborted = aborted;
    return errors();
}

TEST(MeasureTest, IdenticalImagesGiveNoErrorAnywhere)
{
    ASSERT_TRUE(bench_font::install());
    for (int i = 0; i < bench_font::kReferences; i += 7) {
        SCOPED_TRACE(i);
        const ReferenceRecord& r = ocr.font.slots[i];
        ocr_load_sample(reinterpret_cast<const uint8_t*>(r.bitmap), 0, 32, 32, 4);
        EXPECT_EQ(measure(r.code, kReferenceSide), Errors{});
        EXPECT_EQ(measure(r.code, kSampleSide), Errors{});
    }
}

// One sample pixel at (row, column) against one reference pixel; both sides
// give the same entry for the same displacement.
TEST(MeasureTest, OnePixelAgainstOnePixel)
{
    struct Case {
        const char* name;
        int sample_row, sample_column, reference_row, reference_column;
        Errors expected;
    };
    const Case cases[] = {
        // The sample moved right (2, 3, 8) lands next to the reference.
        {"column 5 against column 7", 10, 5, 10, 7, {1, 1, 0, 0, 1, 1, 1, 1, 0}},
        // The sample moved down (2, 4, 6) lands next to it.
        {"row 10 against row 12", 10, 5, 12, 5, {1, 1, 0, 1, 0, 1, 0, 1, 1}},
        // Diagonal neighbours: only moves that keep the distance at one pixel.
        {"diagonal neighbours", 10, 5, 11, 6, {0, 1, 0, 1, 1, 1, 0, 1, 0}},
        {"far apart", 3, 3, 20, 20, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReferenceRecord r = reference(50, static_cast<uint8_t>(c.reference_row), 1);
        r.bitmap[c.reference_row] = 1u << c.reference_column;
        ASSERT_TRUE(font_fixture::install({r}));
        uint32_t rows[32] = {};
        rows[c.sample_row] = 1u << c.sample_column;
        load_rows(rows);
        EXPECT_EQ(measure(50, kSampleSide), c.expected);
        EXPECT_EQ(measure(50, kReferenceSide), c.expected);
        EXPECT_EQ(measure(50, 1), c.expected);  // any nonzero side is the reference side
    }
}

TEST(MeasureTest, PixelsMovedOutOfTheRowAreNotCounted)
{
    ASSERT_TRUE(font_fixture::install({empty_reference(60)}));
    uint32_t rows[32];
    for (uint32_t& row : rows) row = 0x80000000;  // column 31, every row
    load_rows(rows);
    // Moved toward bit 31 (positions 2, 3, 8) the pixels leave the row;
    // moved up or down they stay, all 32.
    EXPECT_EQ(measure(60, kSampleSide), (Errors{32, 32, 0, 0, 32, 32, 32, 32, 0}));
    for (uint32_t& row : rows) row = 0x00000001;  // column 0
    load_rows(rows);
    EXPECT_EQ(measure(60, kSampleSide), (Errors{32, 0, 32, 32, 0, 32, 32, 0, 32}));
}

TEST(MeasureTest, ReferenceSideCountsTheReferenceOutsideTheDilatedSample)
{
    // Reference: column 0 in rows 4-11; sample empty.
    ReferenceRecord r = reference(61, 4, 8);
    for (int y = 4; y < 12; ++y) r.bitmap[y] = 0x1;
    ASSERT_TRUE(font_fixture::install({r}));
    const uint32_t rows[32] = {};
    load_rows(rows);
    // The reference moves opposite to the sample: toward bit 0 at 2, 3, 8.
    EXPECT_EQ(measure(61, kReferenceSide), (Errors{8, 8, 0, 0, 8, 8, 8, 8, 0}));
}

TEST(MeasureTest, AbortRule)
{
    // Sample: column 5 of row 10; reference: column 7 of row 10.
    struct Case {
        const char* name;
        uint8_t hi_error_abort;
        uint8_t match_error;
        Errors expected;
        bool all_aborted;
    };
    const Case cases[] = {
        {"limit 0: errors abort, a perfect position completes", 0, 255, {A, A, 0, 0, A, A, A, A, 0}, false},
        {"limit 1", 1, 255, {A, A, 0, 0, A, A, A, A, 0}, false},
        {"limit 2", 2, 255, {1, 1, 0, 0, 1, 1, 1, 1, 0}, false},
        {"match_error caps the limit", 99, 1, {A, A, 0, 0, A, A, A, A, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReferenceRecord r = reference(70, 10, 1, c.hi_error_abort);
        r.bitmap[10] = 1u << 7;
        ASSERT_TRUE(font_fixture::install({r}));
        uint32_t rows[32] = {};
        rows[10] = 1u << 5;
        load_rows(rows);
        ocr.best.match_error = c.match_error;
        bool all_aborted = false;
        EXPECT_EQ(measure(70, kSampleSide, &all_aborted), c.expected);
        EXPECT_EQ(all_aborted, c.all_aborted);
    }
}

TEST(MeasureTest, LargeTotals)
{
    // n sample pixels against an empty reference: position 0 on the sample
    // side counts all of them.
    struct Case {
        int pixels;
        uint8_t hi_error_abort;
        uint8_t entry;
        bool all_aborted;
    };
    const Case cases[] = {
        {253, 255, 253, false},
        {254, 255, 0xFE, false},  // completed, but reads as an abort
        {255, 255, A, true},
        {252, 253, 252, false},
        {253, 253, A, true},
        {1024, 253, A, true},     // totals far past 255 never wrap
        {1024, 255, A, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixels);
        ASSERT_TRUE(font_fixture::install({empty_reference(80, c.hi_error_abort)}));
        uint32_t rows[32] = {};
        for (int i = 0; i < c.pixels; ++i) rows[i / 32] |= 1u << (i % 32);
        load_rows(rows);
        uint16_t record = 0;
        bool all_aborted = false;
        ASSERT_TRUE(ocr_compare_at(80, kSampleSide, 0, &record, &all_aborted));
        EXPECT_EQ(ocr.position_errors[0], c.entry);
        EXPECT_EQ(all_aborted, c.all_aborted);
    }
}

TEST(MeasureTest, OnePosition)
{
    ASSERT_TRUE(font_fixture::install({empty_reference(90, 99)}));
    uint32_t rows[32] = {};
    for (int y = 0; y < 20; ++y) rows[y] = 0x1;  // 20 pixels in column 0
    load_rows(rows);
    struct Case {
        uint8_t position;
        uint8_t match_error;
        Errors expected;
        bool all_aborted;
    };
    const Case cases[] = {
        {3, 255, {N, N, N, 20, N, N, N, N, N}, false},
        {3, 10, {N, N, N, A, N, N, N, N, N}, true},
        {7, 10, {N, N, N, N, N, N, N, 0, N}, false},  // column 0 moved left leaves the row
        {8, 255, {N, N, N, N, N, N, N, N, 20}, false},
        {9, 255, {N, N, N, N, N, N, N, N, N}, true},    // nothing measured
        {200, 255, {N, N, N, N, N, N, N, N, N}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        ocr.best.match_error = c.match_error;
        uint16_t record = kNoRecord;
        bool all_aborted = !c.all_aborted;
        EXPECT_TRUE(ocr_compare_at(90, kSampleSide, c.position, &record, &all_aborted));
        EXPECT_EQ(record, 0);
        EXPECT_EQ(errors(), c.expected);
        EXPECT_EQ(all_aborted, c.all_aborted);
        EXPECT_EQ(ocr.all_aborted, c.all_aborted);
    }
}

TEST(MeasureTest, FailureChangesNothing)
{
    ReferenceRecord r = reference(100, 10, 1);
    r.bitmap[10] = 0x80;
    ReferenceRecord nameless = reference(255, 10, 1);  // code 255 has no entry
    ASSERT_TRUE(font_fixture::install({r, nameless}));
    uint32_t rows[32] = {};
    rows[10] = 0x20;
    load_rows(rows);
    ASSERT_TRUE(ocr_compare(100, kSampleSide, nullptr, nullptr));
    const Errors before = errors();
    const DilatedReference cache = ocr.dilated_reference;
    ocr.all_aborted = true;
    for (uint8_t code : {0xFF, 0x00, 0x65}) {
        for (uint8_t side : {kSampleSide, kReferenceSide}) {
            SCOPED_TRACE(code * 1000 + side);
            uint16_t record = 1234;
            bool all_aborted = false;
            EXPECT_FALSE(ocr_compare(code, side, &record, &all_aborted));
            EXPECT_FALSE(ocr_compare_at(code, side, 0, &record, &all_aborted));
            EXPECT_EQ(record, 1234);
            EXPECT_FALSE(all_aborted);
            EXPECT_EQ(errors(), before);
            EXPECT_TRUE(ocr.all_aborted);
            EXPECT_EQ(ocr.dilated_reference.code, cache.code);
            EXPECT_EQ(std::memcmp(ocr.dilated_reference.rows, cache.rows, sizeof cache.rows), 0);
        }
    }
}

TEST(MeasureTest, DilatedReferenceIsKeptUntilOCR0)
{
    // Sample: column 5 of row 10. Reference 110 first has column 7 there,
    // then a new font holds reference 110 with column 20.
    ReferenceRecord r = reference(110, 10, 1);
    r.bitmap[10] = 1u << 7;
    ASSERT_TRUE(font_fixture::install({r}));
    uint32_t rows[32] = {};
    rows[10] = 1u << 5;
    load_rows(rows);
    const Errors near{1, 1, 0, 0, 1, 1, 1, 1, 0};
    const Errors far{1, 1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(measure(110, kSampleSide), near);
    EXPECT_TRUE(ocr.dilated_reference.held);
    EXPECT_EQ(ocr.dilated_reference.code, 110);

    // The bitmap changes in place: the cache still holds the old dilation,
    // also across a new sample; the reference side reads the bitmap itself.
    ocr.font.slots[0].bitmap[10] = 1u << 20;
    load_rows(rows);
    EXPECT_EQ(measure(110, kSampleSide), near);
    EXPECT_EQ(measure(110, kReferenceSide), far);

    // OCR0 (here of the changed font) empties the cache.
    ASSERT_TRUE(OCR0());
    EXPECT_FALSE(ocr.dilated_reference.held);
    EXPECT_EQ(measure(110, kSampleSide), far);
}

TEST(MeasureTest, AnotherCodeRefillsTheCache)
{
    ReferenceRecord near = reference(120, 10, 1);
    near.bitmap[10] = 1u << 7;
    ReferenceRecord far = reference(121, 10, 1);
    far.bitmap[10] = 1u << 20;
    ASSERT_TRUE(font_fixture::install({near, far}));
    uint32_t rows[32] = {};
    rows[10] = 1u << 5;
    load_rows(rows);
    EXPECT_EQ(measure(120, kSampleSide), (Errors{1, 1, 0, 0, 1, 1, 1, 1, 0}));
    EXPECT_EQ(measure(121, kSampleSide), (Errors{1, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(ocr.dilated_reference.code, 121);
    EXPECT_EQ(measure(120, kSampleSide), (Errors{1, 1, 0, 0, 1, 1, 1, 1, 0}));
}

TEST(MeasureTest, EmptyBandsCompleteWithZero)
{
    // ink_height 0 leaves the reference's band empty, whatever its bitmap.
    ReferenceRecord inked = reference(130, 0, 0);
    for (uint32_t& row : inked.bitmap) row = 0xFFFFFFFF;
    ASSERT_TRUE(font_fixture::install({inked}));
    const uint32_t none[32] = {};
    load_rows(none);
    bool all_aborted = true;
    EXPECT_EQ(measure(130, kReferenceSide, &all_aborted), Errors{});
    EXPECT_FALSE(all_aborted);
    EXPECT_EQ(measure(130, kSampleSide, &all_aborted), Errors{});  // a sample without ink
    EXPECT_FALSE(all_aborted);
    ocr.font.slots[0].hi_error_abort = 0;
    EXPECT_EQ(measure(130, kReferenceSide), Errors{});
}

TEST(MeasureTest, BandsLeavingTheFrameAreCutAtItsEdge)
{
    // Ink in column 0 of rows 0, 1, 30 and 31; an empty sample, so at
    // position 0 every band row with ink counts one error.
    struct Case {
        const char* name;
        uint8_t top_offset;
        uint8_t ink_height;
        uint8_t expected;
    };
    const Case cases[] = {
        {"rows 30-34 keep 30 and 31", 120, 5, 2},
        {"row 31 and 200 beyond", 124, 201, 1},
        {"starting past the frame", 200, 10, 0},
        {"top_offset 255", 255, 255, 0},
        {"offset 2 is row 0", 2, 1, 1},
        {"offset 7 is row 1, rows 1-32", 7, 32, 3},
        {"the whole frame", 0, 32, 4},
        {"rows 0-254", 0, 255, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReferenceRecord r = font_fixture::record(140);
        r.top_offset = c.top_offset;
        r.ink_height = c.ink_height;
        r.hi_error_abort = 99;
        r.bitmap[0] = r.bitmap[1] = r.bitmap[30] = r.bitmap[31] = 0x1;
        ASSERT_TRUE(font_fixture::install({r}));
        const uint32_t none[32] = {};
        load_rows(none);
        EXPECT_EQ(measure(140, kReferenceSide)[0], c.expected);
        const Band band = reference_band(ocr.font.slots[0]);
        EXPECT_LE(band.first + band.count, 32);
    }
}

TEST(MeasureTest, CountErrorsLeavesTheLastMeasurementAlone)
{
    ReferenceRecord r = reference(150, 10, 1);
    r.bitmap[10] = 1u << 7;
    ASSERT_TRUE(font_fixture::install({r}));
    uint32_t rows[32] = {};
    rows[10] = 1u << 5;
    load_rows(rows);
    ASSERT_TRUE(ocr_compare(150, kReferenceSide, nullptr, nullptr));
    const Errors before = errors();
    const Band band = reference_band(ocr.font.slots[0]);
    const ErrorCount at0 = count_errors(0, kReferenceSide, band, 99);
    EXPECT_EQ(at0.errors, 1);
    EXPECT_FALSE(at0.aborted);
    EXPECT_TRUE(count_errors(0, kReferenceSide, band, 1).aborted);
    EXPECT_FALSE(count_errors(8, kReferenceSide, band, 0).aborted);
    EXPECT_TRUE(count_errors(9, kReferenceSide, band, 99).aborted);  // no such position
    EXPECT_EQ(errors(), before);
}

}  // namespace
