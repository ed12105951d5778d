// Evaluations 1 and 2 on small fonts whose errors are worked out by hand.
//
// How the figures below are found. The shapes are solid rectangles away
// from the frame's edges. A pixel of one shape is an error when the other
// shape, displaced by at most one pixel, has no pixel within one pixel of
// it; so against a rectangle B displaced by d, the pixels of A that count
// as covered are those inside B + d grown by one on every side. The partial
// error of candidate U for reference R is the smallest count of R's pixels
// left uncovered by U (reference side); the total error is the smallest sum
// of that count and the count of U's pixels left uncovered by R (sample
// side), both at the same displacement.
//
// Plus font (see font_fixture.h): D dot 2x2, H bar 20x2, P plus, V post 2x12,
// all crossing at columns 15-16, rows 15-16.
//   R=H, U=V: V+d grown covers 4 of H's columns in both H rows at every d:
//     40 - 8 = 32. H grown is rows 14-17, which covers 4 of V's rows: 24 - 8
//     = 16. Partial 32, total 48.
//   R=V, U=H: H+d grown covers 4 of V's rows: 24 - 8 = 16; V grown is
//     columns 14-17, 4 of H's columns: 40 - 8 = 32. Partial 16, total 48.
//   R=H, U=D: D grown covers 4 columns of H: 32; D lies inside H grown: 0.
//     Partial 32, total 32.  R=D, U=H: 0 and 32: partial 0, total 32.
//   R=V, U=D: 24 - 8 = 16 and 0: partial 16, total 16.  R=D, U=V: 0, 16.
//   R=H, U=P: H lies inside P+d grown: 0. P's post outside H has 20 pixels,
//     2 of its rows fall in H grown (rows 14-17): 16. Partial 0, total 16.
//   R=P, U=H: the post's 20 pixels outside the bar, 2 rows of them covered
//     by H+d grown: 16; H inside P grown: 0. Partial 16, total 16.
//   R=V, U=P: 0; the bar's 36 pixels outside the post, 2 columns of them in
//     V grown: 32. Partial 0, total 32.  R=P, U=V: 32 and 0: 32, 32.
//   R=P, U=D: D+d grown is a 4x4 box that covers 8 + 8 - 4 = 12 of P's 60
//     pixels: 48; D inside P grown: 0. Partial 48, total 48.
//   R=D, U=P: 0 and 48.
// Every figure is the same at all nine displacements. In code order:
//   D: H 0/32  P 0/48  V 0/16
//   H: D 32/32 P 0/16  V 32/48
//   P: D 48/48 H 16/16 V 32/32
//   V: D 16/16 H 16/48 P 0/32
#include <gtest/gtest.h>

#include "tests/fonteval/dialogue_run.h"
#include "tests/fonteval/font_fixture.h"

namespace {

class FamiliesTest : public ::testing::Test {
protected:
    ScratchDirectory directory;

    void expect_cycle(const Cycle& cycle)
    {
        const Transcript run = run_fonteval(cycle_keys(cycle));
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.screen, cycle_screen(cycle));
        EXPECT_EQ(run.printer, cycle_printer(cycle));
    }
};

// Evaluation 1 with one report and the threshold keys that led to it.
Cycle partial_cycle(const std::string& font, const std::string& threshold_keys,
                    const std::string& threshold_shown, const std::string& lines)
{
    // The screen shows the typed keys (a Return as a bare CR), the printer
    // the threshold as two digits.
    return {font, "1" + threshold_keys,
            "1" + text::kThresholdPrompt + threshold_keys + text::kPartialHeader + lines,
            text::threshold_echo(threshold_shown) + text::kPartialHeader + lines};
}

Cycle nearest_cycle(const std::string& font, const std::string& lines)
{
    return {font, "2", "2" + text::kNearestHeader + lines, text::kNearestHeader + lines};
}

// Evaluation 1 on the plus font at three thresholds, each typed its own way.
TEST_F(FamiliesTest, PartialFamiliesListEveryCandidateBelowTheThreshold)
{
    directory.write("plus.fnt", plus_font());
    struct Case {
        const char* keys;   // as typed at the threshold prompt
        const char* shown;  // on the printer
        const char* lines;
    };
    const Case cases[] = {
        // Threshold 20. D: every candidate has partial 0, three lines.
        // H: D fails (32) and only lowers the best error; P passes (0) and
        // gets a line; V fails after it, and since H has a line no closing
        // line comes. P: D (48) fails, H (16) passes, V (32) fails. V: all
        // three pass.
        {"20", "20",
         "\r\n   D         H         00        32"
         "\r\n   D         P         00        48"
         "\r\n   D         V         00        16"
         "\r\n   H         P         00        16"
         "\r\n   P         H         16        16"
         "\r\n   V         D         16        16"
         "\r\n   V         H         16        48"
         "\r\n   V         P         00        32"},
        // Return alone is threshold 0: nothing is below it, one line a
        // reference, the smallest partial error, the earliest code on a tie
        // (D: H, P and V all 0, H wins).
        {"\r", "00",
         "\r\n   D         H         00        32"
         "\r\n   H         P         00        16"
         "\r\n   P         H         16        16"
         "\r\n   V         P         00        32"},
        // Threshold 1, printed with a leading zero, passes the partial errors
        // of 0 only; P has none and gets its nearest by partial error, H at 16.
        {"1\r", "01",
         "\r\n   D         H         00        32"
         "\r\n   D         P         00        48"
         "\r\n   D         V         00        16"
         "\r\n   H         P         00        16"
         "\r\n   P         H         16        16"
         "\r\n   V         P         00        32"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        expect_cycle(partial_cycle("plus.fnt", c.keys, c.shown, c.lines));
    }
}

TEST_F(FamiliesTest, NearestNeighborHasTheLowestTotalError)
{
    directory.write("plus.fnt", plus_font());
    // D: H 32, P 48, V 16. H: D 32, P 16, V 48. P: D 48, H 16, V 32.
    // V: D 16, H 48, P 32.
    expect_cycle(nearest_cycle("plus.fnt",
                               "\r\n   D         V         16"
                               "\r\n   H         P         16"
                               "\r\n   P         H         16"
                               "\r\n   V         D         16"));
}

// A and B are the same bar, C the post: C finds both at 48 and keeps the
// earlier; A and B match each other perfectly.
TEST_F(FamiliesTest, EqualTotalsKeepTheEarlierCandidate)
{
    directory.write("pair.fnt", font_bytes({{'A', shape::kBar}, {'B', shape::kBar}, {'C', shape::kPost}}));
    expect_cycle(nearest_cycle("pair.fnt",
                               "\r\n   A         B         00"
                               "\r\n   B         A         00"
                               "\r\n   C         A         48"));
}

// Code 5 stands for "A" (its display character) and is drawn as the bar;
// "A" itself is the post. Reference 5 is shown as "A" and measures "A" as a
// candidate (bar against post: partial 32, total 48); reference "A" skips
// code 5, whose display character is "A", and so has no candidate at all:
// its line has a blank neighbour and "**" for every error.
TEST_F(FamiliesTest, CandidateStandingForTheReferenceIsSkipped)
{
    directory.write("link.fnt", font_bytes({{5, shape::kBar, 'A'}, {'A', shape::kPost}}));
    expect_cycle(nearest_cycle("link.fnt",
                               "\r\n   A         A         48"
                               "\r\n   A                   **"));
    expect_cycle(partial_cycle("link.fnt", "\r", "00",
                               "\r\n   A         A         32        48"
                               "\r\n   A                   **        **"));
}

TEST_F(FamiliesTest, SingleReferenceHasNoNeighbor)
{
    directory.write("one.fnt", font_bytes({{'H', shape::kBar}}));
    expect_cycle(nearest_cycle("one.fnt", "\r\n   H                   **"));
    expect_cycle(partial_cycle("one.fnt", "50", "50", "\r\n   H                   **        **"));
}

// R is a 10x10 block (100 pixels) in the top left, U a 2x2 dot in the bottom
// right, far from each other. R as the reference: all 100 pixels are
// uncovered, the count reaches the limit of 99 and aborts (254) at every
// position, and U's 4 pixels add 4: no sum stays below 255. U as the
// reference: 4 uncovered, but R's 100 abort on the sample side: again no
// total. Evaluation 2 names no neighbour; evaluation 1 names the measured
// candidate with its partial error (254 shows as "**") and no total.
TEST_F(FamiliesTest, EveryTotalAboveTheLimitLeavesTheNeighborBlank)
{
    directory.write("far.fnt", font_bytes({{'R', {{2, 2, 11, 11}}}, {'U', {{25, 25, 26, 26}}}}));
    expect_cycle(nearest_cycle("far.fnt",
                               "\r\n   R                   **"
                               "\r\n   U                   **"));
    expect_cycle(partial_cycle("far.fnt", "\r", "00",
                               "\r\n   R         U         **        **"
                               "\r\n   U         R         04        **"));
}

// A total of 254 still names its neighbour. B is a 12 x 12 block (columns
// and rows 2-13, 144 pixels), D a 2 x 2 dot inside it (columns and rows
// 7-8). R=B, U=D: the dot grown covers 16 of the block at every
// displacement, 128 stay uncovered and abort (254); the dot lies inside the
// grown block (0): every sum is 254. R=D, U=B: 0 and 254 again.
TEST_F(FamiliesTest, TotalOf254NamesTheNeighbor)
{
    directory.write("held.fnt", font_bytes({{'B', {{2, 2, 13, 13}}}, {'D', {{7, 7, 8, 8}}}}));
    expect_cycle(nearest_cycle("held.fnt",
                               "\r\n   B         D         **"
                               "\r\n   D         B         **"));
}

// Code 253 (shown as the byte 0xFD) is a reference and a candidate in both
// evaluations. "A" is the bar, 253 the post.
TEST_F(FamiliesTest, Code253TakesPart)
{
    directory.write("top.fnt", font_bytes({{'A', shape::kBar}, {253, shape::kPost}}));
    expect_cycle(nearest_cycle("top.fnt",
                               "\r\n   A         \xFD         48"
                               "\r\n   \xFD         A         48"));
    expect_cycle(partial_cycle("top.fnt", "\r", "00",
                               "\r\n   A         \xFD         32        48"
                               "\r\n   \xFD         A         16        48"));
}

// Code 7 has no display character: a line is printed up to the zero that
// takes its place, like any zero-terminated text. 7 is the post, "A" the bar.
TEST_F(FamiliesTest, ZeroDisplayCharacterEndsTheLine)
{
    directory.write("zero.fnt", font_bytes({{7, shape::kPost}, {'A', shape::kBar}}));
    expect_cycle(nearest_cycle("zero.fnt", "\r\n   \r\n   A         "));
}

// Code 32 is shown by its record's display character, not as a blank.
TEST_F(FamiliesTest, Code32IsShownByItsDisplayCharacter)
{
    directory.write("blank.fnt", font_bytes({{' ', shape::kPost, '_'}, {'A', shape::kBar}}));
    expect_cycle(nearest_cycle("blank.fnt",
                               "\r\n   _         A         48"
                               "\r\n   A         _         48"));
}

// With a code twice, the first record is the one measured and shown: the
// second "H" (a post) would make H's nearest neighbour V a perfect match.
TEST_F(FamiliesTest, FirstRecordOfADuplicatedCodeIsUsed)
{
    directory.write("twice.fnt", font_bytes({{'H', shape::kBar}, {'V', shape::kPost}, {'H', shape::kPost}}));
    expect_cycle(nearest_cycle("twice.fnt",
                               "\r\n   H         V         48"
                               "\r\n   V         H         48"));
}

}  // namespace
