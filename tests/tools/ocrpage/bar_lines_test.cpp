// Lines that are one piece of ink cut at the advance: a rule or a
// picture's rim is no text, the cut pieces of a blurred word are. Each
// reading is set by hand, so that the rule meets exactly the pieces the
// table names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/ocrpage/noise.h"

namespace {

constexpr int32_t kHeight = 30;  // the line's text height; no piece is a small mark
constexpr int32_t kAdvance = 20;

// One line of pieces, each cut out of one run of ink: "w" a letter that its
// reference came near, "." a mark that came near, "?" a piece that came
// near nothing.
PageReading cut_line(const std::string& pieces)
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
        c.split = true;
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

}  // namespace
