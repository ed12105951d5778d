// Which of two fonts' readings each line of a page of two faces keeps: the
// words that tell a face misread from its own, and the block a line of
// small print stands in.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tools/ocrpage/line_faces.h"

namespace {

TEST(OddTurns, CountedOnlyInWordsOfSmallLetters)
{
    const struct {
        std::u32string word;
        uint32_t turns;
    } cases[] = {
        {U"Surname:", 0}, {U"5urname:", 1}, {U"NattonalIty", 1}, {U"Nat1onal1ty", 4},
        {U"IBBB", 0},     {U"2I", 0},       {U"O5BORNE", 0},     {U"09IF3566<4LSO", 0},
        {U"McDonald", 1}, {U"x", 0},        {U"", 0},            {U"ab-Cd", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(odd_turns_in_word(c.word.data(), c.word.size()), c.turns)
            << std::string(c.word.begin(), c.word.end());
}

// Two readings of a page of blocks of `per_block` lines each, every
// character's total given.
struct TwoReadings {
    PageReading mine, theirs;

    explicit TwoReadings(const std::vector<std::pair<uint16_t, uint16_t>>& totals, size_t per_block = 3)
    {
        PageLayout& layout = mine.layout;
        for (size_t l = 0; l < totals.size(); ++l) {
            PageLine line;
            line.advance = 10;
            line.first_char = static_cast<uint32_t>(layout.chars.size());
            line.char_count = 4;
            const int32_t top = static_cast<int32_t>(l) * 20 + static_cast<int32_t>(l / per_block) * 60;
            line.box = Box{50, top, 90, top + 14};
            for (uint32_t i = 0; i < line.char_count; ++i) {
                PageChar c;
                c.box = Box{50 + 10 * static_cast<int32_t>(i), top, 58 + 10 * static_cast<int32_t>(i), top + 14};
                layout.chars.push_back(c);
                CharReading a, b;
                a.character = U'A', a.total = totals[l].first;
                b.character = U'A', b.total = totals[l].second;
                mine.chars.push_back(a);
                theirs.chars.push_back(b);
            }
            layout.lines.push_back(line);
        }
        mine.lines.assign(layout.lines.size(), LineReading{});
        theirs.layout = layout;
        theirs.lines = mine.lines;
    }

    std::string fonts()
    {
        keep_better_lines(&mine, theirs, 1);
        std::string out;
        for (const LineReading& l : mine.lines) out += static_cast<char>('0' + l.font);
        return out;
    }
};

TEST(LineFaces, ALineCoveredAboutAsWellGoesWithItsBlock)
{
    // Block 1: the middle line a little better read by the first font, its
    // neighbours far better by the second; block 2: the middle one far
    // better by the first; block 3: the neighbours disagree.
    static TwoReadings page({{20, 5}, {10, 12}, {20, 5}, {20, 5}, {5, 20}, {20, 5}, {20, 5}, {10, 12}, {5, 20}});
    EXPECT_EQ(page.fonts(), "111101100");
}

TEST(LineFaces, ABlocksFirstOrLastLineGoesWithTheTwoNextToIt)
{
    // Blocks of four: the last line a little better read by the first
    // font, the two above it far better by the second; the first line so,
    // the two under it so; the last line so, the two above it disagreeing;
    // the last line far better read by the first font.
    static TwoReadings page({{20, 5}, {20, 5}, {20, 5}, {10, 12},
                             {10, 12}, {20, 5}, {20, 5}, {20, 5},
                             {20, 5}, {20, 5}, {5, 20}, {10, 12},
                             {20, 5}, {20, 5}, {20, 5}, {5, 20}},
                            4);
    EXPECT_EQ(page.fonts(), "1111" "1111" "1100" "1110");
}

TEST(LineFaces, ALineOfABlockWhoseOtherLinesAllAgreeGoesWithThem)
{
    // Blocks of five: the middle line's two readings 29 % apart, every
    // other line far better read by the second font; so, but one other
    // line read by the first; the middle line's readings 50 % apart.
    static TwoReadings page({{20, 5}, {20, 5}, {10, 14}, {20, 5}, {20, 5},
                             {20, 5}, {5, 20}, {10, 14}, {20, 5}, {20, 5},
                             {20, 5}, {20, 5}, {10, 20}, {20, 5}, {20, 5}},
                            5);
    EXPECT_EQ(page.fonts(), "11111" "10011" "11011");
}

}  // namespace
