// Scoring: the edit distance and its kinds of error, what counts as a
// character, and the cer line.
#include <gtest/gtest.h>

#include "tools/ocrpage/score.h"

namespace {

TEST(OcrpageScore, EditsCountedByKind)
{
    struct Case {
        const char32_t* read;
        const char32_t* truth;
        uint32_t subs, dels, ins, chars;
    } cases[] = {
        {U"ABC", U"ABC", 0, 0, 0, 3},
        {U"ABD", U"ABC", 1, 0, 0, 3},
        {U"AC", U"ABC", 0, 1, 0, 3},
        {U"ABXC", U"ABC", 0, 0, 1, 3},
        {U"", U"ABC", 0, 3, 0, 3},
        {U"K<<s", U"<<<<", 2, 0, 0, 4},
        {U"AB\nCD", U"AB\nCD", 0, 0, 0, 5},    // the line end is a character
        {U"ABCD", U"AB\nCD", 0, 1, 0, 5},      // lines run together
        {U"AB\n\n  \nCD\n", U"AB\nCD", 0, 0, 0, 5},  // empty lines do not count
        {U"A B  C", U"ABC", 0, 0, 0, 3},       // blanks ignored
        {U"ABC\r\n", U"ABC", 0, 0, 0, 3},
    };
    for (const Case& c : cases) {
        const Score s = score_reading(c.read, c.truth, false);
        EXPECT_EQ(s.substitutions, c.subs) << "case " << &c - cases;
        EXPECT_EQ(s.deletions, c.dels) << "case " << &c - cases;
        EXPECT_EQ(s.insertions, c.ins) << "case " << &c - cases;
        EXPECT_EQ(s.chars, c.chars) << "case " << &c - cases;
    }
}

TEST(OcrpageScore, KeepSpacesCountsBlanksInsideLinesOnly)
{
    Score s = score_reading(U"A  B   \n", U"A B", true);
    EXPECT_EQ(s.chars, 3u);
    EXPECT_EQ(s.errors(), 1u);  // the second blank
    s = score_reading(U"  A B", U"  A B\n   \n", true);  // indentation counts
    EXPECT_EQ(s.errors(), 0u);
    EXPECT_EQ(s.chars, 5u);
    s = score_reading(U"A B", U"  A B", true);
    EXPECT_EQ(s.deletions, 2u);
    s = score_reading(U"AB", U"A B", true);
    EXPECT_EQ(s.deletions, 1u);
}

TEST(OcrpageScore, ConfusionsMostFrequentFirst)
{
    const Score s = score_reading(U"K<Ks<0", U"<<<<<O", false);
    ASSERT_EQ(s.confusions.size(), 3u);
    EXPECT_EQ(s.confusions[0].truth, U'<');
    EXPECT_EQ(s.confusions[0].read, U'K');
    EXPECT_EQ(s.confusions[0].count, 2u);
    EXPECT_EQ(s.confusions[1].count, 1u);
    EXPECT_EQ(s.confusions[2].count, 1u);
}

TEST(OcrpageScore, CerLine)
{
    Score s;
    s.chars = 2000;
    s.substitutions = 7;
    s.deletions = 1;
    s.insertions = 1;
    EXPECT_EQ(cer_line(s), "cer=0.45% errors=9 chars=2000");
    EXPECT_EQ(cer_line(Score{}), "cer=0.00% errors=0 chars=0");
    EXPECT_DOUBLE_EQ(score_reading(U"X", U"", false).cer(), 100);
}

}  // namespace

namespace {

// Texts too long for one table are aligned line by line; a pair of lines
// too long even for that is no score at all rather than an allocation
// without bound.
TEST(OcrpageScore, LongTextsLineByLineOverlongLinesNoScore)
{
    std::u32string truth, read;
    for (int i = 0; i < 3000; ++i) {
        truth += U"ABC\n";
        read += i == 1500 ? U"ABD\n" : U"ABC\n";
    }
    Score s = score_reading(read, truth, false);
    EXPECT_TRUE(s.complete);
    EXPECT_EQ(s.substitutions, 1u);
    EXPECT_EQ(s.deletions + s.insertions, 0u);
    EXPECT_EQ(s.chars, 3000u * 4 - 1);

    const std::u32string line(9000, U'A');
    s = score_reading(line + U"\n" + line, line + U"\n" + line, false);
    EXPECT_FALSE(s.complete);
}

}  // namespace
