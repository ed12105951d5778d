// Resampling and the sample frame: area averages, the scale rule, placing a
// character on the font's baseline row, and the font's own geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "ocr/ocr.h"
#include "tests/tools/ocrpage/draw.h"
#include "tools/ocrpage/layout.h"
#include "tools/ocrpage/page_reading.h"
#include "tools/ocrpage/sample_frame.h"
#include "tools/ocrpage/scale.h"

namespace {

uint32_t ink_count(const Bitmap& b)
{
    uint32_t n = 0;
    for (uint32_t y = 0; y < b.height; ++y)
        for (uint32_t x = 0; x < b.width; ++x) n += b.ink(x, y);
    return n;
}

TEST(OcrpageScale, AreaAverageThresholdAtHalf)
{
    Bitmap block(4, 4);
    fill(block, 0, 0, 4, 4);
    Bitmap half = resample(block, 0.5);
    EXPECT_EQ(half.width, 2u);
    EXPECT_EQ(ink_count(half), 4u);

    // Two of the four pixels a new pixel covers: exactly half, ink.
    Bitmap stripes(4, 2);
    fill(stripes, 0, 0, 1, 2);
    fill(stripes, 2, 0, 1, 2);
    EXPECT_EQ(ink_count(resample(stripes, 0.5)), 2u);

    // One of four: no ink.
    Bitmap dot(2, 2);
    fill(dot, 0, 0, 1, 1);
    EXPECT_EQ(ink_count(resample(dot, 0.5)), 0u);

    // Up by 1.5: a 2 x 2 block becomes 3 x 3; the left column alone covers
    // the first new column whole and half of the middle one.
    Bitmap up = resample(block, 1.5);
    EXPECT_EQ(up.width, 6u);
    EXPECT_EQ(ink_count(up), 36u);
    Bitmap column(2, 2);
    fill(column, 0, 0, 1, 2);
    const Bitmap c = resample(column, 1.5);
    ASSERT_EQ(c.width, 3u);
    EXPECT_TRUE(c.ink(0, 0));
    EXPECT_TRUE(c.ink(1, 0));
    EXPECT_FALSE(c.ink(2, 0));
}

// Columns ink, blank, ink at twice their size: 1 1 0 0 1 1 across, two
// rows down. Kept to four columns, the centre ones 1 to 4; to three, an odd
// spare on the left as a frame centres, columns 2 to 4.
TEST(OcrpageScale, CentreKeptWithinALimit)
{
    Bitmap image(3, 1);
    fill(image, 0, 0, 1, 1);
    fill(image, 2, 0, 1, 1);
    struct Case { uint32_t limit; const char* row; bool cut; } cases[] = {
        {8, "110011", false}, {6, "110011", false}, {4, "1001", true}, {3, "001", true}, {1, "0", true}};
    for (const Case& c : cases) {
        bool cut = !c.cut;
        const Bitmap out = resample_centre(image, 2, c.limit, &cut);
        ASSERT_EQ(out.width, std::strlen(c.row)) << c.limit;
        EXPECT_EQ(out.height, std::min(2u, c.limit)) << c.limit;
        EXPECT_EQ(cut, c.cut) << c.limit;
        for (uint32_t y = 0; y < out.height; ++y)
            for (uint32_t x = 0; x < out.width; ++x) EXPECT_EQ(out.ink(x, y), c.row[x] == '1') << c.limit << " " << x;
    }
}

TEST(OcrpageScale, ScaleOnlyWhenTheHeightsDifferClearly)
{
    struct Case { double page, font, want; } cases[] = {
        {23, 23, 1}, {24, 23, 1},       // a pixel is rounding
        {22, 23, 1},
        {30, 23, 23.0 / 30},           // 300 dpi against a font of 23 rows
        {15, 23, 23.0 / 15},
        {100, 104, 1},                 // 4 % at a large size
        {100, 110, 1.1},
        {0, 23, 1},                    // nothing to go by
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(scale_for(c.page, c.font), c.want) << c.page << " " << c.font;
}

TEST(OcrpageFrame, OnTheBaselineRowCentredAcross)
{
    Bitmap ink(5, 10);
    fill(ink, 0, 0, 5, 10);
    // Bottom on the baseline, baseline row 24: rows 15-24; 27 spare columns,
    // 13 to the left.
    SampleFrame f = frame_character(ink, 0, 24);
    EXPECT_FALSE(f.clipped);
    EXPECT_EQ(f.rows[14], 0u);
    EXPECT_EQ(f.rows[15], 0x1Fu << 13);
    EXPECT_EQ(f.rows[24], 0x1Fu << 13);
    EXPECT_EQ(f.rows[25], 0u);
    // A descender 3 rows under the baseline ends on row 27; a dash 6 rows
    // above it ends on row 18.
    EXPECT_NE(frame_character(ink, 3, 24).rows[27], 0u);
    EXPECT_EQ(frame_character(ink, 3, 24).rows[28], 0u);
    EXPECT_NE(frame_character(ink, -6, 24).rows[18], 0u);
    EXPECT_EQ(frame_character(ink, -6, 24).rows[19], 0u);
    // Would reach past the bottom: moved up inside, not cut.
    const SampleFrame low = frame_character(ink, 20, 24);
    EXPECT_FALSE(low.clipped);
    EXPECT_NE(low.rows[31], 0u);
    EXPECT_NE(low.rows[22], 0u);
    EXPECT_EQ(low.rows[21], 0u);
}

TEST(OcrpageFrame, LargerThanTheFrameClippedEvenly)
{
    Bitmap ink(36, 40);
    fill(ink, 0, 0, 36, 40);
    fill(ink, 0, 0, 1, 1);
    const SampleFrame f = frame_character(ink, 0, 24);
    EXPECT_TRUE(f.clipped);
    for (int y = 0; y < 32; ++y) EXPECT_EQ(f.rows[y], 0xFFFFFFFFu) << y;
    // Columns 2-33 and rows 4-35 of the ink: a mark in column 1 is lost, one
    // in column 2 lands in frame column 0.
    Bitmap marked(36, 40);
    marked.set_ink(1, 10);
    marked.set_ink(2, 11);
    marked.set_ink(33, 35);
    marked.set_ink(34, 36);
    const SampleFrame m = frame_character(marked, 0, 24);
    EXPECT_EQ(m.rows[6], 0u);
    EXPECT_EQ(m.rows[7], 1u);
    EXPECT_EQ(m.rows[31], 0x80000000u);
}

// A page character that outgrows the frame once scaled: its centre is
// resampled, moved down into the frame, and the frame says it was clipped.
TEST(OcrpageFrame, ScaledPastTheFrameClippedEvenly)
{
    Bitmap page(60, 30);
    fill(page, 10, 10, 14, 10);  // 14 x 10, bottom row 19
    PageLayout layout;
    layout_page(page, &layout);
    ASSERT_EQ(layout.chars.size(), 1u);
    // Three times its size: 42 x 30, the centre 32 columns kept; 30 rows,
    // too tall to end on baseline row 24, fill rows 0 to 29.
    const SampleFrame f = frame_page_character(layout, 19, layout.chars[0], 3, 24);
    EXPECT_TRUE(f.clipped);
    for (int y = 0; y < 32; ++y) EXPECT_EQ(f.rows[y], y < 30 ? 0xFFFFFFFFu : 0u) << y;
    // Twice: 28 x 20 on rows 5 to 24, columns 2 to 29.
    const SampleFrame fits = frame_page_character(layout, 19, layout.chars[0], 2, 24);
    EXPECT_FALSE(fits.clipped);
    for (int y = 0; y < 32; ++y) EXPECT_EQ(fits.rows[y], y >= 5 && y <= 24 ? 0x3FFFFFFCu : 0u) << y;
}

// The framing a row at a time against the pixel-by-pixel one it replaced,
// kept here as it was: every size about the frame's, centred or clipped,
// every place on the baseline, and stray bits past the ink's width (which
// no pixel of the ink is) all frame the same.
SampleFrame plain_frame(const Bitmap& ink, int32_t below_baseline, int32_t baseline_row)
{
    SampleFrame frame;
    const int32_t w = static_cast<int32_t>(ink.width), h = static_cast<int32_t>(ink.height);
    if (w == 0 || h == 0) return frame;
    const auto centred = [](int32_t n) { return 32 - n >= 0 ? (32 - n) / 2 : -((n - 32 + 1) / 2); };
    const int32_t left = centred(w);
    const int32_t top = h > 32 ? centred(h) : std::clamp(baseline_row + below_baseline - h + 1, 0, 32 - h);
    frame.clipped = w > 32 || h > 32;
    for (int32_t y = 0; y < h; ++y) {
        if (top + y < 0 || top + y >= 32) continue;
        uint32_t row = 0;
        for (int32_t x = 0; x < w; ++x)
            if (left + x >= 0 && left + x < 32 && ink.ink(static_cast<uint32_t>(x), static_cast<uint32_t>(y)))
                row |= uint32_t{1} << (left + x);
        frame.rows[top + y] = row;
    }
    return frame;
}

TEST(OcrpageFrame, RowAtATimeAsPixelByPixel)
{
    std::mt19937 random(7);
    for (uint32_t w = 1; w <= 72; ++w)
        for (uint32_t h : {1u, 5u, 31u, 32u, 33u, 47u, 70u}) {
            Bitmap ink(w, h);
            for (uint8_t& byte : ink.bits) byte = static_cast<uint8_t>(random());
            for (const auto& [below, baseline] : {std::pair{0, 24}, {-6, 24}, {20, 24}, {3, 0}, {0, 31}}) {
                const SampleFrame want = plain_frame(ink, below, baseline);
                const SampleFrame got = frame_character(ink, below, baseline);
                EXPECT_EQ(got.clipped, want.clipped);
                for (int y = 0; y < 32; ++y) ASSERT_EQ(got.rows[y], want.rows[y]) << w << " x " << h << " row " << y;
            }
        }
}

class OcrpageFontGeometry : public ::testing::Test {
protected:
    void SetUp() override { ocr = OcrEngine{}; }

    // A record of the code with a block of ink: rows top to bottom, columns
    // left to left + width - 1.
    void add(uint16_t slot, uint8_t code, int top, int bottom, int left, int width)
    {
        ReferenceRecord& r = ocr_record(slot);
        std::memset(&r, 0, sizeof r);
        r.code = code;
        for (int y = top; y <= bottom; ++y) r.bitmap[y] = ((uint32_t{1} << width) - 1) << left;
    }
    void end(uint16_t slot) { ocr_record(slot).mark = kEndMark; }
};

TEST_F(OcrpageFontGeometry, BaselineRowAndCapitalHeight)
{
    add(0, 'A', 5, 24, 0, 10);   // 20 rows
    add(1, 'B', 6, 24, 3, 10);   // 19 rows
    add(2, '1', 4, 24, 20, 4);   // 21 rows
    add(3, 'g', 12, 29, 5, 8);   // a descender, 18 rows
    add(4, '-', 14, 15, 5, 8);   // a raised mark
    end(5);
    ASSERT_TRUE(OCR0());
    const FontGeometry g = font_geometry();
    EXPECT_EQ(g.baseline_row, 24);
    EXPECT_DOUBLE_EQ(g.text_height, 20);  // median of 20, 19, 21

    // References shifted across to the middle, an odd spare column right.
    centre_references();
    EXPECT_EQ(ocr_record(0).left_margin, 11);
    EXPECT_EQ(ocr_record(2).left_margin, 14);
    EXPECT_EQ(ocr_record(0).bitmap[10], 0x3FFu << 11);
    EXPECT_EQ(ocr_record(0).ink_height, 20);
    EXPECT_GE(ocr_record(0).accept_limit, 6);
}

TEST_F(OcrpageFontGeometry, WithoutCapitalsAllReferencesCount)
{
    add(0, 'a', 10, 24, 0, 10);  // 15
    add(1, 'x', 12, 24, 0, 10);  // 13
    add(2, 'k', 4, 24, 0, 10);   // 21
    end(3);
    ASSERT_TRUE(OCR0());
    EXPECT_DOUBLE_EQ(font_geometry().text_height, 15);
}

}  // namespace
