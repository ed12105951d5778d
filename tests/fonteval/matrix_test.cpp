// Evaluations 3 (low error values) and 4 (error matrix) on small fonts whose
// errors are worked out by hand; the reasoning of families_test.cpp applies
// (a pixel is covered when the other image has a pixel within one pixel).
#include <gtest/gtest.h>

#include <cstring>

#include "fonteval/evaluation_state.h"
#include "fonteval/low_errors.h"
#include "fonteval/matrix.h"
#include "fonteval/measuring.h"
#include "ocr/ocr.h"
#include "tests/fonteval/dialogue_run.h"
#include "tests/fonteval/font_fixture.h"

namespace {

class MatrixTest : public ::testing::Test {
protected:
    ScratchDirectory directory;

    void expect_cycle(const std::string& font, const std::string& selection, const std::string& report)
    {
        const Cycle cycle{font, selection, selection + report, report};
        const Transcript run = run_fonteval(cycle_keys(cycle));
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.screen, cycle_screen(cycle));
        EXPECT_EQ(run.printer, cycle_printer(cycle));
    }
};

// Low error values of the plus font. Each reference against itself moved
// by two pixels, aligned, both sides added, the lowest of the eight moves:
//   H (bar 20x2) moved two columns: one column of 2 pixels uncovered on each
//     side, 2 + 2 = 4. Moved two rows: a whole row of 20 on each side, 40.
//   V (post 2x12) moved two rows: 2 + 2 = 4; two columns: 12 + 12.
//   D (dot 2x2) moved two rows or columns: 2 + 2 = 4; diagonally 3 + 3.
//   P moved two columns: the bar loses its end column (2 pixels) and the
//     post keeps only the 4 pixels of its other column that lie in the
//     grown bar rows 14-17... of 12 in the column, 8 stay uncovered: 10 on
//     each side, 20. Moved two rows: 16 of the bar's outer row and 2 of the
//     post's end, 18 on each side, 36. Diagonally more.
TEST_F(MatrixTest, LowErrorValues)
{
    directory.write("plus.fnt", plus_font());
    expect_cycle("plus.fnt", "3",
                 text::kLowErrorHeader +
                     "\r\n   D           04"
                     "\r\n   H           04"
                     "\r\n   P           20"
                     "\r\n   V           04");
}

// A bar that touches the left edge (columns 0-19) moved left loses two
// columns out of the frame: only its last column is uncovered, 2 + 0 = 2,
// and nothing comes back at the right edge. Moved right it leaves its first
// column uncovered and its last one is new: 2 + 2. The same for a bar at the
// right edge (columns 12-31) moved right: no pixel wraps into the next row.
TEST_F(MatrixTest, PixelsMovedOutOfTheFrameAreLost)
{
    directory.write("edge.fnt", font_bytes({{'B', {{0, 15, 19, 16}}}, {'C', {{12, 15, 31, 16}}}}));
    expect_cycle("edge.fnt", "3",
                 text::kLowErrorHeader +
                     "\r\n   B           02"
                     "\r\n   C           02");
}

// Lines one pixel thick, four apart: rows 1, 5, 9 and 13 across the whole
// width, and columns 1, 5, ..., 29 in rows 16-31 (128 + 128 pixels). Moved
// two rows, the horizontal lines fall between their places: more than 99
// reference pixels are uncovered and that side aborts (254). Moved two
// columns the vertical lines do the same. The other side uncovers at least
// 96, so no sum stays below 255 and the value is "**".
TEST_F(MatrixTest, LowErrorValueWithEverySumOutIsShownAsStars)
{
    std::vector<Box> lines;
    for (int y : {1, 5, 9, 13}) lines.push_back({0, y, 31, y});
    for (int x = 1; x < 32; x += 4) lines.push_back({x, 16, x, 31});
    directory.write("grid.fnt", font_bytes({{'X', lines}}));
    expect_cycle("grid.fnt", "3", text::kLowErrorHeader + "\r\n   X           **");
}

TEST_F(MatrixTest, Code253HasNoLowErrorValue)
{
    directory.write("top.fnt", font_bytes({{'A', shape::kBar}, {253, shape::kPost}}));
    expect_cycle("top.fnt", "3", text::kLowErrorHeader + "\r\n   A           04");
    // In the matrix it has its row and column: bar against post 48 both ways.
    expect_cycle("top.fnt", "4", text::kMatrixTitle + "A\xFD\r\n" + "\r\nA 0*" + "\r\n\xFD *0");
}

// Totals of the plus font (families_test.cpp), as base-36 digits:
// 16 "G", 32 "W", 48 "*".
TEST_F(MatrixTest, ErrorMatrix)
{
    directory.write("plus.fnt", plus_font());
    expect_cycle("plus.fnt", "4",
                 text::kMatrixTitle + "DHPV\r\n" +
                     "\r\nD 0W*G"
                     "\r\nH W0G*"
                     "\r\nP *G0W"
                     "\r\nV G*W0");
}

// E is empty, F a 7x5 block (35 pixels), G a 6x6 block (36) far from F.
// Against an empty image every pixel of the other is uncovered, so (F, E)
// and (E, F) are 35, "Z", and (G, E), (E, G) are 36, the first "*". F and G
// do not meet: 35 + 36.
TEST_F(MatrixTest, ThirtyFiveIsZAndThirtySixIsAStar)
{
    directory.write("blocks.fnt",
                    font_bytes({{'E', {}}, {'F', {{10, 5, 16, 9}}}, {'G', {{20, 20, 25, 25}}}}));
    expect_cycle("blocks.fnt", "4",
                 text::kMatrixTitle + "EFG\r\n" +
                     "\r\nE 0Z*"
                     "\r\nF Z0*"
                     "\r\nG **0");
}

// The variant rule of evaluations 1 and 2 does not apply: code 5 stands for
// "A" but is measured against it both ways (bar against post, 48).
TEST_F(MatrixTest, MatrixMeasuresEveryPair)
{
    directory.write("link.fnt", font_bytes({{5, shape::kBar, 'A'}, {'A', shape::kPost}}));
    expect_cycle("link.fnt", "4", text::kMatrixTitle + "AA\r\n" + "\r\nA 0*" + "\r\nA *0");
}

TEST(MatrixDigitTest, BaseThirtySixThenAStar)
{
    const std::pair<uint8_t, char> cases[] = {{0, '0'}, {9, '9'},   {10, 'A'},  {24, 'O'},
                                              {35, 'Z'}, {36, '*'}, {254, '*'}, {255, '*'}};
    for (const auto& [total, digit] : cases) EXPECT_EQ(matrix_digit(total), digit) << int{total};
}

// Each entry of the displacement table moves one pixel of the reference
// where its comment says: (row 10, column 10) to (10 + dy, 10 + dx).
TEST(DisplacementTest, EachEntryMovesTheReferenceByTwoPixels)
{
    ocr = OcrEngine{};
    evaluation = EvaluationState{};
    ocr.font.slots[0].mark = 0xFF;  // no records: loading a sample walks none
    ASSERT_TRUE(OCR0());
    ReferenceRecord record{};
    record.bitmap[10] = uint32_t{1} << 10;
    fill_displaced_copy(record);
    const int moves[8][2] = {{2, 0}, {-2, 0}, {0, 2}, {0, -2}, {2, 2}, {2, -2}, {-2, 2}, {-2, -2}};
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        load_copy_as_sample(kDisplacements[k].start, kDisplacements[k].shift);
        for (int y = 0; y < 32; ++y) {
            const uint32_t expected = y == 10 + moves[k][0] ? uint32_t{1} << (10 + moves[k][1]) : 0;
            EXPECT_EQ(ocr.sample.rows[y], expected) << "row " << y;
        }
    }
}

// A bitmap filled with ink: the copies keep blank pixels where they come
// from outside the frame, whatever the neighbouring rows hold.
TEST(DisplacementTest, CopiesOfAFullBitmapAreBlankBeyondTheFrame)
{
    ocr = OcrEngine{};
    evaluation = EvaluationState{};
    ocr.font.slots[0].mark = 0xFF;
    ASSERT_TRUE(OCR0());
    ReferenceRecord record{};
    for (uint32_t& row : record.bitmap) row = 0xFFFFFFFF;
    fill_displaced_copy(record);
    // Down two: rows 0-1 blank. Right two: columns 0-1 blank. Left two:
    // columns 30-31 blank.
    load_copy_as_sample(kDisplacements[0].start, kDisplacements[0].shift);
    EXPECT_EQ(ocr.sample.rows[0], 0u);
    EXPECT_EQ(ocr.sample.rows[1], 0u);
    EXPECT_EQ(ocr.sample.rows[2], 0xFFFFFFFFu);
    load_copy_as_sample(kDisplacements[2].start, kDisplacements[2].shift);
    EXPECT_EQ(ocr.sample.rows[0], 0xFFFFFFFCu);
    EXPECT_EQ(ocr.sample.rows[31], 0xFFFFFFFCu);
    load_copy_as_sample(kDisplacements[3].start, kDisplacements[3].shift);
    EXPECT_EQ(ocr.sample.rows[5], 0x3FFFFFFFu);
    // Up two and left two: the last two rows blank, columns 30-31 blank.
    load_copy_as_sample(kDisplacements[7].start, kDisplacements[7].shift);
    EXPECT_EQ(ocr.sample.rows[29], 0x3FFFFFFFu);
    EXPECT_EQ(ocr.sample.rows[30], 0u);
    EXPECT_EQ(ocr.sample.rows[31], 0u);
}

}  // namespace
