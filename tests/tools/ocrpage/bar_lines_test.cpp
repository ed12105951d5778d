// Lines that are no text: one piece of ink cut at the advance into a rule
// or a picture's rim (the cut pieces of a blurred word are text), and rows
// of specks. Each reading is set by hand, so that the rules meet exactly
// the pieces the tables name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/ocrpage/noise.h"

namespace {

constexpr int32_t kHeight = 30;  // the line's text height; no piece is a small mark
constexpr int32_t kAdvance = 20;

// One line of pieces, each cut out of one run of ink: "w" a letter that its
// reference came near, "." a mark that came near, "?" a piece that came
// near nothing. `whole`, when given, marks with "o" the pieces that are
// ink of their own, not cut out of a run.
PageReading cut_line(const std::string& pieces, const std::string& whole = "")
{
    PageReading reading;
    PageLine line;
    line.box = {0, 0, static_cast<int32_t>(pieces.size()) * kAdvance, kHeight};
    line.baseline = kHeight;
    line.advance = kAdvance;
    line.char_count = static_cast<uint32_t>(pieces.size());
    reading.layout.lines.push_back(line);
    reading.lines.push_back(LineReading{kHeight, 1.0, 0});
    for (size_t i = 0; i < pieces.size(); ++i) {
        PageChar c;
        c.box = {static_cast<int32_t>(i) * kAdvance, 0, static_cast<int32_t>(i + 1) * kAdvance, kHeight};
        c.split = i >= whole.size() || whole[i] != 'o';
        reading.layout.chars.push_back(c);
        CharReading r;
        r.record = 0;
        r.how = HowFound::accepted;
        r.error = 10;
        r.code = r.character = pieces[i] == '?' ? '.' : static_cast<uint8_t>(pieces[i]);
        if (pieces[i] == '?') r.how = HowFound::rescanned, r.error = 254;
        reading.chars.push_back(r);
    }
    return reading;
}

TEST(BarLines, ACutLineIsTextWhileItsPiecesComeNearLetters)
{
    const struct {
        const char* pieces;
        bool bar;
    } cases[] = {
        {"wwwwwwwwwwww", false},  // a blurred word
        {"ww?wwwww?www", false},  // two of twelve near nothing: a worn one
        {"ww?ww?ww?www", true},   // a quarter near nothing: a rim of waves
        {"w??w??w??w??", true},
        {"ww.....w....", true},   // marks but for a letter in four: a rule
        {"ww..w..w....", true},   // one in three
        {"www.....ww..", false},  // more than a letter in three
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pieces);
        PageReading reading = cut_line(c.pieces);
        mark_noise(&reading, {kHeight});
        for (const CharReading& r : reading.chars) EXPECT_EQ(r.noise, c.bar);
    }
}

// A portrait's lower rim broken by the cut into specks, with a few runs
// of grain that the layout cut apart and references came near as letters.
TEST(BarLines, ARimsGrainCutIntoLettersIsNoText)
{
    const struct {
        const char* pieces;
        const char* whole;
        bool rim;
    } cases[] = {
        {"gx...?.......aB", "...oooooooooo..", true},   // the fault: four letters, all cut pieces
        {"gx...?.......aB", "o..oooooooooo..", true},   // one of them whole
        {"gx...?.......aB", "oo.oooooooooooo", false},  // whole letters: text among its marks
        {"gx...........aB", "...oooooooooo..", false},  // everything came near something
        {"gxwww?....waaaB", "...oooooooooo..", false},  // more than a letter in three
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pieces) + " " + c.whole);
        PageReading reading = cut_line(c.pieces, c.whole);
        mark_noise(&reading, {kHeight});
        for (const CharReading& r : reading.chars) EXPECT_EQ(r.noise, c.rim);
    }
}

// A speck of a picture's grain as tall as a letter, found alone on a line.
TEST(BarLines, ALoneCharacterThatNothingCameNearIsNoText)
{
    const struct {
        const char* what;
        char piece;
        bool rejected;
        bool noise;
    } cases[] = {
        {"nothing came near", '?', false, true},
        {"a letter came near", 'w', false, false},
        {"rejected: its reject mark stays", '?', true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PageReading reading = cut_line(std::string(1, c.piece), "o");
        if (c.rejected) reading.chars[0].how = HowFound::rejected;
        mark_noise(&reading, {kHeight});
        EXPECT_EQ(reading.chars[0].noise, c.noise);
    }
    // Beside another character it is read as it came.
    PageReading two = cut_line("w?", "oo");
    mark_noise(&two, {kHeight});
    EXPECT_FALSE(two.chars[1].noise);
}

// A row of small marks read as quotes and periods, each a blank from the
// next, their bottoms `drops` rows below the row's top one.
PageReading row_of_marks(const std::vector<int32_t>& drops)
{
    PageReading reading;
    PageLine line;
    line.advance = kAdvance;
    line.char_count = static_cast<uint32_t>(drops.size());
    for (size_t i = 0; i < drops.size(); ++i) {
        PageChar c;
        const int32_t x = static_cast<int32_t>(2 * i) * kAdvance;
        c.box = {x, drops[i], x + 4, drops[i] + 4};
        c.spaces_before = i == 0 ? 0 : 1;
        line.box.add(c.box);
        reading.layout.chars.push_back(c);
        CharReading r;
        r.record = 0;
        r.how = HowFound::accepted;
        r.error = 10;
        r.code = r.character = drops[i] < 6 ? '`' : '.';
        reading.chars.push_back(r);
    }
    reading.layout.lines.push_back(line);
    reading.lines.push_back(LineReading{kHeight, 1.0, 0});
    return reading;
}

TEST(SpeckRows, ARowOfMarksIsTextWhileItKeepsToOneHeight)
{
    const struct {
        const char* what;
        std::vector<int32_t> drops;
        bool specks;
    } cases[] = {
        {"periods on one row", {20, 20, 21, 20, 20, 21, 20}, false},
        {"quotes a row apart", {0, 1, 0, 1, 0, 1, 0}, false},
        {"a third of the height", {0, 5, 10, 5, 0, 10, 0}, false},
        {"over a third", {0, 5, 11, 5, 0, 11, 0}, true},
        {"a rim's grain", {22, 27, 3, 0, 26, 12, 8}, true},
        {"three on one row", {20, 20, 20}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PageReading reading = row_of_marks(c.drops);
        mark_noise(&reading, {kHeight});
        for (const CharReading& r : reading.chars) EXPECT_EQ(r.noise, c.specks);
    }
}

}  // namespace
