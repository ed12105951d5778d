// Sample preparation: cutting rows out of the source, the empty-row count,
// the 3 x 3 dilation, the zone code, and the reset of a recognition.
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "ocr/ocr.h"
#include "ocr/sample.h"
#include "tests/ocr/font_fixture.h"

namespace {

class SampleTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(font_fixture::install(font_fixture::records_with_codes({1, 2}))); }

    static void load_rows(const uint32_t* rows, uint8_t count = 32)
    {
        ocr_load_sample(reinterpret_cast<const uint8_t*>(rows), 0, 32, count, 4);
    }
    // Dilated sample row r, r from -1 to 32.
    static uint32_t dilated(int r) { return ocr.sample.dilated[r + 1]; }
};

TEST_F(SampleTest, EmptySource)
{
    const uint32_t rows[32] = {};
    for (uint8_t count : {32, 20, 1}) {
        SCOPED_TRACE(count);
        load_rows(rows, count);
        EXPECT_EQ(ocr.sample.row_count, count);
        EXPECT_EQ(ocr.sample.leading_empty_rows, count);
        EXPECT_EQ(ocr.sample.first_ink_offset, 4 * count);
        for (int r = -1; r <= 32; ++r) EXPECT_EQ(dilated(r), 0u) << r;
        EXPECT_EQ(ocr.sample.zone_low, 0x0000);
        EXPECT_EQ(ocr.sample.zone_high, 0xFFFF);
        for (uint8_t n : ocr.zone_counts) EXPECT_EQ(n, 0);
    }
}

TEST_F(SampleTest, FullBitmap)
{
    uint32_t rows[32];
    for (uint32_t& row : rows) row = 0xFFFFFFFF;
    load_rows(rows);
    EXPECT_EQ(ocr.sample.leading_empty_rows, 0);
    EXPECT_EQ(ocr.sample.first_ink_offset, 0);
    EXPECT_EQ(ocr.sample.zone_low, 0xFFFF);
    EXPECT_EQ(ocr.sample.zone_high, 0xFFFF);
    for (uint8_t n : ocr.zone_counts) EXPECT_EQ(n, 64);
    for (int r = -1; r <= 32; ++r) EXPECT_EQ(dilated(r), 0xFFFFFFFFu) << r;
}

TEST_F(SampleTest, LeadingEmptyRowsStopAtTheFirstInk)
{
    uint32_t rows[32] = {};
    rows[5] = 0x100;
    rows[9] = 0x1;
    load_rows(rows);
    EXPECT_EQ(ocr.sample.leading_empty_rows, 5);
    EXPECT_EQ(ocr.sample.first_ink_offset, 20);
    EXPECT_EQ(ocr.sample.ink_end, 10);
    load_rows(rows, 7);
    EXPECT_EQ(ocr.sample.leading_empty_rows, 5);
    EXPECT_EQ(ocr.sample.ink_end, 6);
}

TEST_F(SampleTest, ArgumentsOutOfRangeStayInsideTheSample)
{
    uint32_t rows[40];
    for (uint32_t& row : rows) row = 0xFFFFFFFF;
    ocr_load_sample(reinterpret_cast<const uint8_t*>(rows), 0, 32, 40, 4);
    EXPECT_EQ(ocr.sample.row_count, 32);
    EXPECT_EQ(ocr.sample.rows[31], 0xFFFFFFFFu);
    ocr_load_sample(reinterpret_cast<const uint8_t*>(rows), 0, 8, 32, 4);  // width below 16 keeps 16
    EXPECT_EQ(ocr.sample.rows[0], 0x0000FFFFu);
    ocr_load_sample(reinterpret_cast<const uint8_t*>(rows), 0, 40, 32, 4);  // width above 32 keeps 32
    EXPECT_EQ(ocr.sample.rows[0], 0xFFFFFFFFu);
    // Shift 40 leaves only the top byte of each 48-bit row; nothing past the
    // six bytes is read.
    uint8_t wide[32 * 6];
    std::memset(wide, 0xFF, sizeof wide);
    ocr_load_sample(wide, 40, 32, 32, 6);
    EXPECT_EQ(ocr.sample.rows[0], 0x000000FFu);
    ocr_load_sample(wide, 48, 32, 32, 6);
    EXPECT_EQ(ocr.sample.rows[0], 0x00000000u);
    EXPECT_EQ(ocr.sample.leading_empty_rows, 32);
}

TEST_F(SampleTest, ZoneClassThresholds)
{
    // n pixels in zone 9: column band 2 (byte 2, columns 16-23), row band 1
    // (rows 8-15). Every other zone is empty: class 2, low bit 0, high bit 1.
    struct Case {
        int pixels;
        uint16_t low;
        uint16_t high;
    };
    const Case cases[] = {
        {4, 0x0000, 0xFFFF},   // class 2
        {5, 0x0000, 0xFDFF},   // class 0
        {8, 0x0000, 0xFDFF},   // class 0
        {9, 0x0200, 0xFDFF},   // class 1
        {14, 0x0200, 0xFDFF},  // class 1
        {15, 0x0200, 0xFFFF},  // class 3
        {64, 0x0200, 0xFFFF},  // class 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixels);
        uint32_t rows[32] = {};
        for (int i = 0; i < c.pixels; ++i) rows[8 + i / 8] |= 1u << (16 + i % 8);
        uint16_t low = 0, high = 0;
        compute_zone_code(rows, &low, &high);
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
        EXPECT_EQ(ocr.sample.zone_low, c.low);
        EXPECT_EQ(ocr.sample.zone_high, c.high);
        EXPECT_EQ(ocr.zone_counts[9], c.pixels);
    }
}

TEST_F(SampleTest, ZonesRunDownEachColumnBand)
{
    uint32_t rows[32] = {};
    for (int r = 0; r < 8; ++r) rows[r] |= 0x0000FF00;    // byte 1, rows 0-7: zone 4
    for (int r = 24; r < 32; ++r) rows[r] |= 0x000000FF;  // byte 0, rows 24-31: zone 3
    rows[31] |= 0x80000000;                               // column 31, row 31: zone 15
    load_rows(rows);
    EXPECT_EQ(ocr.zone_counts[4], 64);
    EXPECT_EQ(ocr.zone_counts[3], 64);
    EXPECT_EQ(ocr.zone_counts[15], 1);
    EXPECT_EQ(ocr.zone_counts[0], 0);
    EXPECT_EQ(ocr.zone_counts[1], 0);
    EXPECT_EQ(ocr.sample.zone_low, 0x0018);   // zones 3 and 4 of class 3
    EXPECT_EQ(ocr.sample.zone_high, 0xFFFF);  // class 3 and class 2 both set it
}

TEST_F(SampleTest, SinglePixelDilation)
{
    struct Case {
        int row;
        int column;
        uint32_t spread;  // the dilated rows row - 1 to row + 1
    };
    const Case cases[] = {
        {0, 0, 0x00000003},
        {31, 31, 0xC0000000},
        {10, 5, 0x00000070},
        {16, 16, 0x00038000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row * 100 + c.column);
        uint32_t rows[32] = {};
        rows[c.row] = 1u << c.column;
        load_rows(rows);
        for (int r = -1; r <= 32; ++r) {
            const bool near = r >= c.row - 1 && r <= c.row + 1;
            EXPECT_EQ(dilated(r), near ? c.spread : 0u) << r;
        }
    }
}

TEST_F(SampleTest, DilationOfAFewRowsReachesOneRowBelow)
{
    const uint32_t rows[3] = {0, 0x80000001, 0};
    uint32_t area[34];
    std::memset(area, 0xAA, sizeof area);
    dilate_rows(rows, 3, area);
    for (int r = -1; r <= 32; ++r) {
        const uint32_t expected = r >= 0 && r <= 2 ? 0xC0000003 : 0;
        EXPECT_EQ(area[r + 1], expected) << r;
    }
}

TEST_F(SampleTest, ShorterSampleClearsTheRowsBelow)
{
    uint32_t full[32];
    for (uint32_t& row : full) row = 0xFFFFFFFF;
    load_rows(full);
    uint32_t small[32] = {};
    small[19] = 0x10;
    load_rows(small, 20);
    EXPECT_EQ(ocr.sample.row_count, 20);
    for (int r = 20; r < 32; ++r) EXPECT_EQ(ocr.sample.rows[r], 0u) << r;
    EXPECT_EQ(ocr.sample.rows[19], 0x10u);
    EXPECT_EQ(dilated(20), 0x38u);  // the dilation of row 19 reaches row 20
    EXPECT_EQ(dilated(21), 0u);
    EXPECT_EQ(ocr.sample.zone_high, 0xFFFF);
}

TEST_F(SampleTest, WidthMasksTheUpperColumns)
{
    uint32_t rows[32];
    for (uint32_t& row : rows) row = 0xFFFF0000;  // ink in columns 16-31 only
    rows[3] = 0xFFFFFFFF;
    struct Case {
        uint8_t width;
        uint32_t row0;
        uint8_t leading;
    };
    const Case cases[] = {{16, 0x00000000, 3}, {17, 0x00010000, 0}, {24, 0x00FF0000, 0}, {32, 0xFFFF0000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        ocr_load_sample(reinterpret_cast<const uint8_t*>(rows), 0, c.width, 32, 4);
        EXPECT_EQ(ocr.sample.rows[0], c.row0);
        EXPECT_EQ(ocr.sample.rows[3], c.row0 | 0xFFFF);
        EXPECT_EQ(ocr.sample.leading_empty_rows, c.leading);
    }
}

TEST_F(SampleTest, ShiftTakesColumnsOutOfWiderRows)
{
    // One 6-byte row: bits 2, 32, 33, 34 and 40 set, as a 48-bit value.
    const uint8_t row[6] = {0x04, 0x00, 0x00, 0x00, 0x07, 0x01};
    struct Case {
        uint8_t shift;
        uint32_t expected;
    };
    const Case cases[] = {
        {0, 0x00000004},   // bits 32 and up are past column 31
        {2, 0xC0000001},   // column j is bit j + 2: bits 32, 33 -> 30, 31
        {6, 0x1C000000},   // bits 32-34 -> columns 26-28; bit 2 dropped
        {9, 0x83800000},   // bits 32-34 -> 23-25, bit 40 -> 31
        {16, 0x01070000},  // bits 32-34 -> 16-18, bit 40 -> 24
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shift);
        ocr_load_sample(row, c.shift, 32, 1, 6);
        EXPECT_EQ(ocr.sample.rows[0], c.expected);
    }
}

TEST_F(SampleTest, DisplacedCopyRowsFollowTheStride)
{
    // Three 6-byte rows; row i holds the value 1 << (i + 2) in its first byte.
    const uint8_t rows[18] = {0x04, 0, 0, 0, 0, 0, 0x08, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0, 0};
    ocr_load_sample(rows, 2, 32, 3, 6);
    EXPECT_EQ(ocr.sample.rows[0], 0x1u);
    EXPECT_EQ(ocr.sample.rows[1], 0x2u);
    EXPECT_EQ(ocr.sample.rows[2], 0x4u);
    EXPECT_EQ(ocr.sample.rows[3], 0x0u);
}

// Source rows that end right at an unreadable page: a read of any byte past
// what the load needs faults.
class GuardedSource {
public:
    explicit GuardedSource(size_t bytes)
    {
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        base_ = static_cast<uint8_t*>(mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(base_ + page_, page_, PROT_NONE);
        start_ = base_ + page_ - bytes;
        std::memset(start_, 0xFF, bytes);
    }
    ~GuardedSource() { munmap(base_, 2 * page_); }
    uint8_t* start() const { return start_; }

private:
    size_t page_;
    uint8_t* base_;
    uint8_t* start_;
};

TEST_F(SampleTest, ReadsOnlyTheBytesThatHoldKeptColumns)
{
    {
        GuardedSource bitmap(128);  // a record's bitmap, 4 bytes a row
        ocr_load_sample(bitmap.start(), 0, 32, 32, 4);
        EXPECT_EQ(ocr.sample.rows[31], 0xFFFFFFFFu);
    }
    {
        GuardedSource copy(31 * 6 + 4);  // 6-byte rows; the last row's bytes 4, 5 unreadable
        ocr_load_sample(copy.start(), 0, 32, 32, 6);
        EXPECT_EQ(ocr.sample.rows[31], 0xFFFFFFFFu);
    }
    for (uint8_t shift : {2, 6}) {
        GuardedSource copy(31 * 6 + 5);  // the last row's byte 5 unreadable
        ocr_load_sample(copy.start(), shift, 32, 32, 6);
        EXPECT_EQ(ocr.sample.rows[31], 0xFFFFFFFFu);
    }
    {
        GuardedSource narrow(31 * 4 + 2);  // width 16 needs two bytes a row
        ocr_load_sample(narrow.start(), 0, 16, 32, 4);
        EXPECT_EQ(ocr.sample.rows[31], 0x0000FFFFu);
    }
}

TEST_F(SampleTest, LoadClearsSearchMarksAndResetsBestMatch)
{
    std::vector<ReferenceRecord> records = font_fixture::records_with_codes({1, 2, 3, 3});
    const uint8_t before[] = {0xFF, 0x01, 0x02, 0xFC};
    for (size_t i = 0; i < records.size(); ++i) records[i].flags = before[i];
    ASSERT_TRUE(font_fixture::install(records));
    ocr.font.slots[5].flags = 0x03;  // behind the end mark in slot 4
    ocr.best = BestMatch{7, 12, 2};

    const uint32_t rows[32] = {};
    load_rows(rows);
    EXPECT_EQ(ocr.font.slots[0].flags, 0xFC);
    EXPECT_EQ(ocr.font.slots[1].flags, 0x00);
    EXPECT_EQ(ocr.font.slots[2].flags, 0x00);
    EXPECT_EQ(ocr.font.slots[3].flags, 0xFC);
    EXPECT_EQ(ocr.font.slots[5].flags, 0x03);
    EXPECT_EQ(ocr.best.match_code, 0);
    EXPECT_EQ(ocr.best.match_error, 255);
    EXPECT_EQ(ocr.best.match_record, kNoRecord);
}

}  // namespace
