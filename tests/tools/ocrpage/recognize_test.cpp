// The recognition sequence on a small font drawn in the test: a character
// that is a part of another, the engine's continuation after an acceptance,
// the best candidate and the reject mark.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ocr/ocr.h"
#include "tests/tools/ocrpage/draw.h"
#include "tools/ocrpage/page_reading.h"
#include "tools/ocrpage/reading_font.h"
#include "tools/ocrpage/text_output.h"
#include "tools/ocrpage/recognize_frame.h"
#include "tools/ocrpage/sample_frame.h"

namespace {

// Letters 12 columns wide and 20 rows tall: a stem 3 columns wide and arms
// 3 rows tall. E is F with a foot, F is a part of E, L is E without the
// middle and top arms. At k times the size every measure is k times longer.
void draw_letter(Bitmap& b, char c, uint32_t x, uint32_t y, double k)
{
    const auto u = [&](double v) { return static_cast<uint32_t>(v * k + 0.5); };
    if (c == 'I') {
        fill(b, x + u(4), y, u(3), u(20));
        return;
    }
    fill(b, x, y, u(3), u(20));
    if (c == 'E' || c == 'F') fill(b, x, y, u(12), u(3));
    if (c == 'E' || c == 'F') fill(b, x, y + u(9), u(9), u(3));
    if (c == 'E' || c == 'L') fill(b, x, y + u(17), u(12), u(3));
}

Bitmap letter(char c)
{
    Bitmap b(12, 20);
    draw_letter(b, c, 0, 0, 1);
    return b;
}

class OcrpageRecognize : public ::testing::Test {
protected:
    void SetUp() override
    {
        ocr = OcrEngine{};
        // Records in the order F, L, I, E: the part before the whole, as a
        // file might hold them.
        const char letters[] = {'F', 'L', 'I', 'E'};
        for (uint16_t slot = 0; slot < 4; ++slot) {
            ReferenceRecord& r = ocr_record(slot);
            std::memset(&r, 0, sizeof r);
            r.code = static_cast<uint8_t>(letters[slot]);
            const SampleFrame f = frame_character(letter(letters[slot]), 0, 24);
            std::memcpy(r.bitmap, f.rows, sizeof r.bitmap);
        }
        ocr_record(4).mark = kEndMark;
        ASSERT_TRUE(OCR0());
        std::string error;
        ASSERT_TRUE(prepare_loaded_font({}, &geometry_, &error)) << error;
    }

    CharReading read(const Bitmap& ink, int reject_above = 40)
    {
        return read_frame(frame_character(ink, 0, geometry_.baseline_row), reject_above);
    }

    FontGeometry geometry_;
};

TEST_F(OcrpageRecognize, TheFontIsOrderedByInkAndCentred)
{
    EXPECT_EQ(ocr_record(0).code, 'E');
    EXPECT_EQ(ocr_record(3).code, 'I');
    EXPECT_EQ(geometry_.baseline_row, 24);
    EXPECT_EQ(ocr_record(0).left_margin, 10);
}

TEST_F(OcrpageRecognize, EachLetterReadsAsItself)
{
    for (char c : {'E', 'F', 'L', 'I'}) {
        const CharReading r = read(letter(c));
        EXPECT_EQ(r.code, c) << c;
        EXPECT_EQ(r.how, HowFound::accepted) << c;
        EXPECT_EQ(r.position, 0) << c;
        EXPECT_EQ(r.error, 0) << c;
        EXPECT_EQ(r.total, 0) << c;
        EXPECT_EQ(r.character, static_cast<char32_t>(c));
    }
}

TEST_F(OcrpageRecognize, PartOfTheSampleDoesNotWin)
{
    // F inside a heavier E: F's own pixels all lie on the sample, but the
    // sample's foot lies outside F; E covers it both ways.
    Bitmap heavy = letter('E');
    fill(heavy, 0, 0, 4, 20);
    const CharReading r = read(heavy);
    EXPECT_EQ(r.code, 'E');
}

TEST_F(OcrpageRecognize, FarFromEveryReferenceRejectedOrBest)
{
    // A ring: no stem where the references have theirs.
    Bitmap ring(20, 20);
    fill(ring, 0, 0, 20, 2);
    fill(ring, 0, 18, 20, 2);
    fill(ring, 0, 0, 2, 20);
    fill(ring, 18, 0, 2, 20);
    // Nothing completes below the abort limits: rejected, whatever the limit.
    for (int above : {0, 254}) {
        const CharReading r = read(ring, above);
        EXPECT_EQ(r.how, HowFound::rejected);
        EXPECT_EQ(r.record, kNoRecord);
    }
}

TEST_F(OcrpageRecognize, BestCandidateWhenNothingIsAccepted)
{
    // No reference accepts anything: the best candidate is read when its
    // error is at most the limit, else the reject mark.
    for (uint16_t slot = 0; slot < ocr.record_count; ++slot) ocr_record(slot).accept_limit = 0;
    const CharReading best = read(letter('I'), 0);
    EXPECT_EQ(best.how, HowFound::best);
    EXPECT_EQ(best.code, 'I');
    EXPECT_EQ(best.error, 0);
    const CharReading rejected = read(letter('I'), -1);
    EXPECT_EQ(rejected.how, HowFound::rejected);
    EXPECT_EQ(rejected.error, 0);

    // E with a gap in its middle arm: L lies wholly on it, so L is the best
    // candidate by its own pixels (error 0, where E misses the gap); both
    // sides measured, E covers the sample and L does not.
    Bitmap dented = letter('E');
    for (uint32_t y = 9; y < 12; ++y)
        for (uint32_t x = 6; x < 9; ++x) dented.row(y)[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
    const CharReading r = read(dented, 40);
    EXPECT_EQ(r.how, HowFound::rescanned);
    EXPECT_EQ(r.code, 'E');
    EXPECT_GT(r.error, 0);
}

TEST_F(OcrpageRecognize, PagesAtTheFontsScaleAndAtOneAndAHalfTimesIt)
{
    // Two lines at the font's size, two at 1.5 times it, in cells of 16
    // and 24 columns; a blank cell in each line.
    const char* lines[] = {"EFLI EFIL", "LIFE FILE", "IEFL LEIF", "FELI ELIF"};
    Bitmap page(260, 200);
    for (int l = 0; l < 4; ++l) {
        const double k = l < 2 ? 1 : 1.5;
        const uint32_t top = l < 2 ? 10 + 30 * l : 70 + 45 * (l - 2);
        for (int i = 0; lines[l][i]; ++i)
            if (lines[l][i] != ' ') draw_letter(page, lines[l][i], 8 + static_cast<uint32_t>(i * 16 * k), top, k);
    }
    static PageReading reading;
    read_page(page, geometry_, ReadOptions{40}, &reading);
    EXPECT_EQ(reading_text(reading, "?"), "EFLI EFIL\nLIFE FILE\nIEFL LEIF\nFELI ELIF\n");
    ASSERT_EQ(reading.lines.size(), 4u);
    EXPECT_EQ(reading.lines[0].scale, 1);
    EXPECT_NEAR(reading.lines[2].scale, 1 / 1.5, 0.03);
}

TEST_F(OcrpageRecognize, ClippedFramesSaySo)
{
    Bitmap wide(40, 20);
    fill(wide, 0, 0, 40, 3);
    fill(wide, 0, 0, 3, 20);
    EXPECT_TRUE(read(wide, 254).clipped);
    EXPECT_FALSE(read(letter('E')).clipped);
}

}  // namespace
