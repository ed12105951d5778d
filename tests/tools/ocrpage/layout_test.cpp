// Layout on pages drawn in the test: runs, components, lines, characters,
// splits and blanks.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tests/tools/ocrpage/draw.h"
#include "tools/ocrpage/components.h"
#include "tools/ocrpage/layout.h"

namespace {

constexpr uint32_t kPitch = 16;  // cell width of the drawn blocks

std::vector<InkRun> runs_of_row(const Bitmap& page, uint32_t y)
{
    std::vector<InkRun> runs;
    find_row_runs(page, y, &runs);
    return runs;
}

TEST(OcrpageRuns, RunsAcrossWordsAndToTheRightEdge)
{
    Bitmap page(150, 1);
    fill(page, 0, 0, 1, 1);      // the first pixel alone
    fill(page, 60, 0, 10, 1);    // across the first 64-bit word's end
    fill(page, 72, 0, 1, 1);
    fill(page, 140, 0, 10, 1);   // up to the last pixel of a width not a multiple of 8
    const std::vector<InkRun> runs = runs_of_row(page, 0);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].x0, 0);   EXPECT_EQ(runs[0].x1, 1);
    EXPECT_EQ(runs[1].x0, 60);  EXPECT_EQ(runs[1].x1, 70);
    EXPECT_EQ(runs[2].x0, 72);  EXPECT_EQ(runs[2].x1, 73);
    EXPECT_EQ(runs[3].x0, 140); EXPECT_EQ(runs[3].x1, 150);
}

TEST(OcrpageRuns, InkPastTheWidthMakesNoRun)
{
    Bitmap page(12, 1);
    page.row(0)[1] = 0x0F;  // bits for columns 12-15, past the width
    EXPECT_TRUE(runs_of_row(page, 0).empty());
}

TEST(OcrpageComponents, DiagonalsJoinGapsDoNot)
{
    Bitmap page(20, 6);
    fill(page, 2, 0, 1, 1);
    fill(page, 3, 1, 1, 1);  // diagonal neighbour of (2,0)
    fill(page, 2, 2, 3, 1);  // below both
    fill(page, 10, 0, 1, 1);
    fill(page, 12, 1, 1, 1); // one column apart: not touching
    // A U shape: two arms that meet only in the bottom row, the arms' runs
    // seen first as separate components.
    fill(page, 15, 2, 1, 4);
    fill(page, 18, 2, 1, 4);
    fill(page, 15, 5, 4, 1);
    PageInk ink;
    find_components(page, &ink);
    ASSERT_EQ(ink.components.size(), 4u);
    EXPECT_EQ(ink.components[0].pixels, 5u);
    EXPECT_EQ(ink.components[0].box.x0, 2);
    EXPECT_EQ(ink.components[0].box.x1, 5);
    EXPECT_EQ(ink.components[0].box.height(), 3);
    EXPECT_EQ(ink.components[1].pixels, 1u);
    EXPECT_EQ(ink.components[2].pixels, 1u);
    EXPECT_EQ(ink.components[3].pixels, 4u + 4u + 2u);
    EXPECT_EQ(ink.components[3].run_count, 7u);
}

// The characters of one line as a picture: '#' a character, ' ' a blank.
std::string line_picture(const PageLayout& layout, const PageLine& line)
{
    std::string s;
    for (uint32_t i = 0; i < line.char_count; ++i) {
        const PageChar& c = layout.chars[line.first_char + i];
        s += std::string(static_cast<size_t>(c.spaces_before), ' ') + '#';
    }
    return s;
}

TEST(OcrpageLayout, EmptyPageHasNoLines)
{
    PageLayout layout;
    layout_page(Bitmap(300, 200), &layout);
    EXPECT_TRUE(layout.lines.empty());
    EXPECT_TRUE(layout.chars.empty());
    layout_page(Bitmap(0, 0), &layout);
    EXPECT_TRUE(layout.lines.empty());
}

TEST(OcrpageLayout, TwoLinesTopToBottomWithTheirBaselines)
{
    Bitmap page(200, 100);
    for (uint32_t i = 0; i < 6; ++i) block(page, 10 + i * kPitch, 79);  // drawn first, lower
    for (uint32_t i = 0; i < 4; ++i) block(page, 10 + i * kPitch, 39);
    PageLayout layout;
    layout_page(page, &layout);
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_EQ(layout.lines[0].char_count, 4u);
    EXPECT_EQ(layout.lines[0].baseline, 39);
    EXPECT_EQ(layout.lines[1].char_count, 6u);
    EXPECT_EQ(layout.lines[1].baseline, 79);
    EXPECT_DOUBLE_EQ(layout.lines[1].advance, kPitch);
    EXPECT_EQ(layout.lines[0].box.y0, 20);
    EXPECT_EQ(layout.lines[0].box.x0, 13);
}

TEST(OcrpageLayout, BlanksOnePerAdvance)
{
    // Cells 0 1 2 _ 4 _ _ _ 8 9: one blank, then three.
    Bitmap page(200, 40);
    for (uint32_t cell : {0u, 1u, 2u, 4u, 8u, 9u}) block(page, 5 + cell * kPitch, 30);
    PageLayout layout;
    layout_page(page, &layout);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(line_picture(layout, layout.lines[0]), "### #   ##");
}

TEST(OcrpageLayout, LinesIndentedOnOneColumnGrid)
{
    // A listing: the second line starts two cells right of the first, the
    // third one cell.
    Bitmap page(200, 130);
    for (uint32_t cell : {0u, 1u, 2u, 3u, 5u}) block(page, 5 + cell * kPitch, 30);
    for (uint32_t cell : {2u, 3u, 5u, 6u}) block(page, 5 + cell * kPitch, 70);
    for (uint32_t cell : {1u, 2u, 3u, 4u, 5u}) block(page, 5 + cell * kPitch, 110);
    PageLayout layout;
    layout_page(page, &layout);
    ASSERT_EQ(layout.lines.size(), 3u);
    EXPECT_EQ(line_picture(layout, layout.lines[0]), "#### #");
    EXPECT_EQ(line_picture(layout, layout.lines[1]), "  ## ##");
    EXPECT_EQ(line_picture(layout, layout.lines[2]), " #####");
}

TEST(OcrpageLayout, NarrowCharactersSideBySideGetNoBlank)
{
    // "ii" in a wide cell leaves a gap of more than half the advance between
    // the stems; their centres are still one advance apart.
    Bitmap page(200, 40);
    for (uint32_t cell = 0; cell < 6; ++cell) fill(page, 5 + cell * kPitch + 6, 12, 3, 19);
    fill(page, 5 + 7 * kPitch + 6, 12, 3, 19);
    PageLayout layout;
    layout_page(page, &layout);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(line_picture(layout, layout.lines[0]), "###### #");
}

TEST(OcrpageLayout, DotOfIAndPartsOfColonJoinTheirCharacter)
{
    Bitmap page(200, 40);
    block(page, 5, 30);
    fill(page, 5 + kPitch + 7, 17, 3, 14);  // i: stem
    fill(page, 5 + kPitch + 7, 11, 3, 3);   //    dot
    fill(page, 5 + 2 * kPitch + 6, 15, 4, 4);  // ':' upper
    fill(page, 5 + 2 * kPitch + 6, 27, 4, 4);  //     lower
    block(page, 5 + 3 * kPitch, 30);
    // '"': two strokes side by side, columns apart
    fill(page, 5 + 4 * kPitch + 4, 11, 2, 6);
    fill(page, 5 + 4 * kPitch + 9, 11, 2, 6);
    block(page, 5 + 5 * kPitch, 30);
    PageLayout layout;
    layout_page(page, &layout);
    ASSERT_EQ(layout.lines.size(), 1u);
    ASSERT_EQ(layout.lines[0].char_count, 6u);
    EXPECT_EQ(line_picture(layout, layout.lines[0]), "######");
    EXPECT_EQ(layout.chars[1].part_count, 2u);
    EXPECT_EQ(layout.chars[1].box.y0, 11);
    EXPECT_EQ(layout.chars[2].part_count, 2u);
    EXPECT_EQ(layout.chars[4].part_count, 2u);
    EXPECT_EQ(layout.lines[0].baseline, 30);
}

TEST(OcrpageLayout, RowOfDotsJoinsItsLine)
{
    // A line of "i" only: the dots lie in rows of their own, above a gap.
    Bitmap page(200, 40);
    for (uint32_t cell = 0; cell < 6; ++cell) {
        fill(page, 5 + cell * kPitch + 7, 17, 3, 14);
        fill(page, 5 + cell * kPitch + 7, 11, 3, 3);
    }
    PageLayout layout;
    layout_page(page, &layout);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(layout.lines[0].char_count, 6u);
    EXPECT_EQ(layout.chars[0].part_count, 2u);
}

TEST(OcrpageLayout, SpeckDroppedDotKept)
{
    Bitmap page(200, 60);
    for (uint32_t cell = 0; cell < 5; ++cell) block(page, 5 + cell * kPitch, 30);
    fill(page, 5 + 5 * kPitch + 7, 27, 4, 4);  // a full stop: kept
    fill(page, 150, 50, 1, 1);                // specks: a pixel and a pair
    fill(page, 30, 45, 2, 1);
    fill(page, 180, 5, 1, 1);
    PageLayout layout;
    layout_page(page, &layout);
    EXPECT_EQ(layout.specks, 3u);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(layout.lines[0].char_count, 6u);
}

TEST(OcrpageLayout, FrameAroundTheTextLeftOut)
{
    // A ruled frame around two lines: one component as tall as the page.
    Bitmap page(160, 110);
    fill(page, 0, 0, 160, 2);
    fill(page, 0, 108, 160, 2);
    fill(page, 0, 0, 2, 110);
    fill(page, 158, 0, 2, 110);
    for (uint32_t cell = 0; cell < 8; ++cell) block(page, 10 + cell * kPitch, 40);
    for (uint32_t cell = 0; cell < 6; ++cell) block(page, 10 + cell * kPitch, 80);
    PageLayout layout;
    layout_page(page, &layout);
    EXPECT_EQ(layout.graphics, 1u);
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_EQ(line_picture(layout, layout.lines[0]), "########");
    EXPECT_EQ(line_picture(layout, layout.lines[1]), "######");
}

TEST(OcrpageLayout, TouchingCharactersSplitAtTheLeastInk)
{
    Bitmap page(200, 40);
    for (uint32_t cell : {0u, 1u, 4u, 5u, 6u, 7u}) block(page, 5 + cell * kPitch, 30);
    // Cells 2 and 3 drawn wider, 14 columns each, joined by a bar of 2 rows
    // at the bottom: one component 30 columns wide.
    const uint32_t x = 5 + 2 * kPitch + 1;
    fill(page, x, 11, 12, 20);
    fill(page, x + 16, 11, 12, 20);
    fill(page, x + 12, 29, 4, 2);
    PageLayout layout;
    layout_page(page, &layout);
    ASSERT_EQ(layout.lines.size(), 1u);
    ASSERT_EQ(layout.lines[0].char_count, 8u);
    EXPECT_EQ(line_picture(layout, layout.lines[0]), "########");
    const PageChar& left = layout.chars[2];
    const PageChar& right = layout.chars[3];
    EXPECT_TRUE(left.split);
    EXPECT_TRUE(right.split);
    EXPECT_EQ(left.box.x0, static_cast<int32_t>(x));
    // The cut falls in the neck (columns x+12 to x+15, two pixels each).
    EXPECT_GE(left.box.x1, static_cast<int32_t>(x + 12));
    EXPECT_LE(left.box.x1, static_cast<int32_t>(x + 16));
    EXPECT_EQ(right.box.x0, left.box.x1);
    EXPECT_EQ(right.box.x1, static_cast<int32_t>(x + 28));

    const Bitmap ink = character_ink(layout, right);
    EXPECT_EQ(ink.width, static_cast<uint32_t>(right.box.width()));
    EXPECT_EQ(ink.height, 20u);
    EXPECT_TRUE(ink.ink(ink.width - 1, 0));
}

// A bold "m" joined to the next letter by their serifs: the gap between
// its own stems holds less ink (its arch alone) than the serifs' neck, but
// lies four columns from where the pitch puts the cut, and the neck at it.
TEST(OcrpageLayout, TouchingCharactersCutNearTheirPitch)
{
    Bitmap page(200, 40);
    for (uint32_t cell : {0u, 1u, 4u, 5u, 6u, 7u}) block(page, 5 + cell * kPitch, 30);
    const uint32_t x = 5 + 2 * kPitch;
    for (uint32_t stem : {0u, 5u, 12u}) fill(page, x + stem, 11, 3, 20);
    fill(page, x, 11, 15, 2);            // the arch over the stems
    fill(page, x + 18, 11, 12, 20);      // the next letter
    fill(page, x + 12, 28, 8, 3);        // the serifs' neck
    PageLayout layout;
    layout_page(page, &layout);
    ASSERT_EQ(layout.lines.size(), 1u);
    ASSERT_EQ(layout.lines[0].char_count, 8u);
    const PageChar& left = layout.chars[2];
    const PageChar& right = layout.chars[3];
    ASSERT_TRUE(left.split);
    EXPECT_GE(left.box.x1, static_cast<int32_t>(x + 15));
    EXPECT_LE(left.box.x1, static_cast<int32_t>(x + 18));
    EXPECT_EQ(right.box.x1, static_cast<int32_t>(x + 30));
}

TEST(OcrpageLayout, CharacterInkHoldsOnlyItsOwnComponents)
{
    // A tall stroke of the next character reaches into this one's box rows,
    // not its columns; a mark of the line above reaches into its box.
    Bitmap page(100, 60);
    for (uint32_t cell = 0; cell < 5; ++cell) block(page, 5 + cell * kPitch, 50);
    PageLayout layout;
    layout_page(page, &layout);
    ASSERT_EQ(layout.lines.size(), 1u);
    const Bitmap ink = character_ink(layout, layout.chars[0]);
    EXPECT_EQ(ink.width, 10u);
    EXPECT_EQ(ink.height, 20u);
    for (uint32_t y = 0; y < ink.height; ++y)
        for (uint32_t x2 = 0; x2 < ink.width; ++x2) EXPECT_TRUE(ink.ink(x2, y));
}

}  // namespace

namespace {

// Pages of random blocks and noise, of odd sizes: whatever the ink, every
// character lies in the page, within its line, and owns ink.
TEST(OcrpageLayout, RandomPagesKeepTheirInvariants)
{
    std::mt19937 random(99);
    const uint32_t sizes[][2] = {{1, 1}, {1, 50}, {50, 1}, {9, 9}, {63, 17}, {65, 130}, {200, 90}, {333, 77}};
    for (int round = 0; round < 40; ++round) {
        const auto& size = sizes[round % 8];
        Bitmap page(size[0], size[1]);
        const int blocks = static_cast<int>(random() % 30);
        for (int b = 0; b < blocks; ++b)
            fill(page, random() % page.width, random() % page.height, 1 + random() % 25, 1 + random() % 25);
        for (uint32_t k = 0; k < page.width * page.height / 50; ++k)
            page.set_ink(random() % page.width, random() % page.height);
        PageLayout layout;
        layout_page(page, &layout);
        uint32_t chars = 0;
        for (const PageLine& line : layout.lines) {
            ASSERT_LE(line.first_char + line.char_count, layout.chars.size());
            chars += line.char_count;
            for (uint32_t i = 0; i < line.char_count; ++i) {
                const PageChar& c = layout.chars[line.first_char + i];
                ASSERT_FALSE(c.box.empty());
                EXPECT_GE(c.box.x0, 0);
                EXPECT_GE(c.box.y0, 0);
                EXPECT_LE(c.box.x1, static_cast<int32_t>(page.width));
                EXPECT_LE(c.box.y1, static_cast<int32_t>(page.height));
                EXPECT_GE(c.box.x0, line.box.x0);
                EXPECT_LE(c.box.x1, line.box.x1);
                EXPECT_GE(c.spaces_before, 0);
                ASSERT_LE(c.first_part + c.part_count, layout.parts.size());
                const Bitmap ink = character_ink(layout, c);
                bool any = false;
                for (uint32_t y = 0; y < ink.height && !any; ++y)
                    for (uint32_t x = 0; x < ink.width && !any; ++x) any = ink.ink(x, y);
                EXPECT_TRUE(any);
            }
        }
        EXPECT_EQ(chars, layout.chars.size());
    }
}

}  // namespace

namespace {

// Hostile pages of legal size whose cost once grew with the square of
// their length: one comb-like component cut into thousands of pieces, and
// tens of thousands of lines sharing a column grid. Each piece holds exactly
// its own columns' ink and each line its indentation.
TEST(OcrpageLayout, LongCombCutIntoPiecesKeepsEachPiecesInk)
{
    const uint32_t width = 50000;
    Bitmap page(width, 5);
    fill(page, 0, 0, width, 1);
    for (uint32_t x = 0; x < width; x += 2) fill(page, x, 1, 1, 4);  // teeth on the even columns
    PageLayout layout;
    layout_page(page, &layout);
    ASSERT_EQ(layout.lines.size(), 1u);
    ASSERT_GT(layout.chars.size(), 1000u);
    int32_t next = 0;
    for (const PageChar& c : layout.chars) {
        ASSERT_TRUE(c.split);
        ASSERT_EQ(c.box.x0, next);
        ASSERT_EQ(c.box.y0, 0);
        ASSERT_EQ(c.box.y1, 5);
        next = c.box.x1;
        const Bitmap ink = character_ink(layout, c);
        for (uint32_t x = 0; x < ink.width; ++x) {
            const bool tooth = (c.box.x0 + x) % 2 == 0;
            ASSERT_TRUE(ink.ink(x, 0));
            for (uint32_t y = 1; y < 5; ++y) ASSERT_EQ(ink.ink(x, y), tooth) << c.box.x0 + x;
        }
    }
    EXPECT_EQ(next, static_cast<int32_t>(width));
}

TEST(OcrpageLayout, ManyLinesShareOneColumnGrid)
{
    // Dashes 6 columns wide and 3 rows tall, 10 columns apart; every other
    // line starts two advances further right.
    const uint32_t lines = 20000;
    Bitmap page(64, lines * 5);
    for (uint32_t i = 0; i < lines; ++i) {
        const uint32_t x = i % 2 ? 20 : 0;
        fill(page, x, i * 5, 6, 3);
        fill(page, x + 10, i * 5, 6, 3);
    }
    PageLayout layout;
    layout_page(page, &layout);
    ASSERT_EQ(layout.lines.size(), lines);
    for (uint32_t i = 0; i < lines; ++i) {
        const PageLine& line = layout.lines[i];
        ASSERT_EQ(line.char_count, 2u) << i;
        ASSERT_EQ(line.advance, 10);
        ASSERT_EQ(layout.chars[line.first_char].spaces_before, i % 2 ? 2 : 0) << i;
        ASSERT_EQ(layout.chars[line.first_char + 1].spaces_before, 0) << i;
    }
}

}  // namespace

// Toner specks between a copy's lines make lines of their own unless they
// are known for what they are; a rule of dashes is kept.
TEST(OcrpageLayout, ScatteredSpecksBetweenLinesAreNoText)
{
    Bitmap page(1200, 200);
    for (uint32_t i = 0; i < 40; ++i) {
        block(page, 20 + i * kPitch, 40);
        block(page, 20 + i * kPitch, 150);
    }
    // Specks of 4 x 4 between the lines, far apart.
    fill(page, 100, 80, 4, 4);
    fill(page, 700, 90, 4, 4);
    fill(page, 400, 110, 4, 3);
    // A rule of dashes under the last line: 6 x 3 marks at the pitch.
    for (uint32_t i = 0; i < 30; ++i) fill(page, 24 + i * kPitch, 185, 6, 3);
    static PageLayout layout;
    layout_page(page, &layout);
    ASSERT_EQ(layout.lines.size(), 3u);
    EXPECT_EQ(layout.lines[0].char_count, 40u);
    EXPECT_EQ(layout.lines[1].char_count, 40u);
    EXPECT_EQ(layout.lines[2].char_count, 30u);
    EXPECT_GE(layout.specks, 3u);
}

// A line of more short marks than letters, the marks standing well above
// the baseline (a name line of travel-document filler in a flat cut): the
// letters' bottoms are the baseline.
TEST(OcrpageLayout, BaselineWhereTheFullHeightCharactersEnd)
{
    Bitmap page(900, 80);
    const uint32_t baseline = 50;
    for (uint32_t i = 0; i < 12; ++i) block(page, 10 + i * kPitch, baseline);
    for (uint32_t i = 12; i < 48; ++i) fill(page, 10 + i * kPitch + 4, baseline - 14, 8, 8);
    static PageLayout layout;
    layout_page(page, &layout);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(layout.lines[0].char_count, 48u);
    EXPECT_EQ(layout.lines[0].baseline, static_cast<int32_t>(baseline));
}

// A sparse page under salt-and-pepper noise: 4 % of its pixels inked at
// random outweigh its one short line many times over, but each grain is a
// pixel or a few, and the page's typical height is still its text's.
TEST(OcrpageLayout, NoiseOutweighingTheTextLeavesItsHeight)
{
    Bitmap page(1200, 1200);
    for (uint32_t i = 0; i < 20; ++i) block(page, 100 + i * kPitch, 600);
    std::mt19937 random(4);
    std::uniform_int_distribution<uint32_t> any(0, 1200 * 1200 - 1);
    for (uint32_t k = 0; k < 1200 * 1200 / 25; ++k) {
        const uint32_t at = any(random);
        page.set_ink(at % 1200, at / 1200);
    }
    static PageLayout layout;
    layout_page(page, &layout);
    EXPECT_NEAR(layout.ink_height, 20, 1);
}

// A line of small letters with many descenders: the letters end on the
// baseline or a row above it (as round and flat bottoms come out of a
// scan), the descenders all a third of the height lower. Counted row by
// row the descenders are the most of the tall characters, but not against
// the tall letters about the baseline.
TEST(OcrpageLayout, DescendersAllOnOneRowLeaveTheBaseline)
{
    Bitmap page(1200, 120);
    const uint32_t baseline = 60;
    uint32_t cell = 0;
    const auto letter = [&](uint32_t top, uint32_t bottom) {
        fill(page, 10 + cell * kPitch + 3, top, 10, bottom - top + 1);
        ++cell;
    };
    for (int i = 0; i < 10; ++i) letter(baseline - 18, baseline - (i % 2));      // x-height letters
    for (int i = 0; i < 10; ++i) letter(baseline - 26, baseline - (i % 2));      // ascenders
    for (int i = 0; i < 8; ++i) letter(baseline - 18, baseline + 8);             // descenders
    static PageLayout layout;
    layout_page(page, &layout);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_GE(layout.lines[0].baseline, static_cast<int32_t>(baseline) - 1);
    EXPECT_LE(layout.lines[0].baseline, static_cast<int32_t>(baseline));
}

// A picture's piece taller than any line, beside the text, spans two lines:
// they stay two lines, and the piece is left out. Under a line of its own
// a heading's tall letters stay its line.
TEST(OcrpageLayout, APieceSpanningLinesJoinsNone)
{
    Bitmap page(200, 330);
    for (uint32_t line = 0; line < 6; ++line)
        for (uint32_t i = 0; i < 5; ++i) block(page, 20 + i * kPitch, 39 + line * 40);
    fill(page, 2, 60, 3, 65);  // rows 60-124: the second and third lines
    PageLayout layout;
    layout_page(page, &layout);
    ASSERT_EQ(layout.lines.size(), 6u);
    for (const PageLine& line : layout.lines) EXPECT_EQ(line.char_count, 5u);
    EXPECT_EQ(layout.graphics, 1u);

    for (uint32_t i = 0; i < 3; ++i) fill(page, 20 + i * 30, 260, 20, 50);  // a heading under them
    layout_page(page, &layout);
    ASSERT_EQ(layout.lines.size(), 7u);
    EXPECT_EQ(layout.lines[6].char_count, 3u);
}

// A pitch that falls between whole pixels (16.6 at 10 points and 240 dpi):
// neighbours stand 16 or 17 pixels apart, and a pitch rounded to either
// miscounts a wide gap (an invoice's amount right-aligned 56 blanks on).
TEST(OcrpageLayout, BlanksCountedAtAPitchBetweenPixels)
{
    Bitmap page(1300, 40);
    std::vector<uint32_t> cells;
    for (uint32_t c = 0; c < 10; ++c) cells.push_back(c);
    for (uint32_t c = 66; c < 71; ++c) cells.push_back(c);
    for (uint32_t c : cells) block(page, static_cast<uint32_t>(std::lround(5 + c * 16.6)), 30);
    PageLayout layout;
    layout_page(page, &layout);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(line_picture(layout, layout.lines[0]), std::string(10, '#') + std::string(56, ' ') + "#####");
}
