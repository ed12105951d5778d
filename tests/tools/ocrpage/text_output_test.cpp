// The text of a reading put together by hand: blanks, reject marks, and
// noise left out with the blanks around it counted again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/ocrpage/text_output.h"

namespace {

struct Mark {
    int32_t x0, x1;
    int32_t spaces_before;
    char32_t character;  // 0: rejected
    bool noise;
};

// One line of marks 20 rows tall at an advance of 15.
std::string text_of(const std::vector<Mark>& marks)
{
    static PageReading reading;
    reading = PageReading{};
    PageLine line;
    line.advance = 15;
    line.char_count = static_cast<uint32_t>(marks.size());
    reading.layout.lines.push_back(line);
    for (const Mark& m : marks) {
        PageChar c;
        c.box = {m.x0, 0, m.x1, 20};
        c.spaces_before = m.spaces_before;
        reading.layout.chars.push_back(c);
        CharReading r;
        r.how = m.character == 0 ? HowFound::rejected : HowFound::accepted;
        r.character = m.character;
        r.noise = m.noise;
        reading.chars.push_back(r);
    }
    reading.lines.push_back({20, 1, 0});
    return reading_text(reading, "?");
}

TEST(OcrpageText, NoiseLeftOutAndBlanksCountedAgain)
{
    struct Case {
        const char* what;
        std::vector<Mark> marks;
        const char* text;
    } cases[] = {
        {"a rejected mark stays", {{0, 10, 0, U'A', false}, {18, 22, 0, 0, false}, {30, 40, 0, U'B', false}}, "A?B\n"},
        // A speck between two characters one blank apart: one blank.
        {"a speck in a gap", {{0, 10, 0, U'A', false}, {18, 22, 0, 0, true}, {30, 40, 0, U'B', false}}, "A B\n"},
        // A speck beside a character: no blank in its place.
        {"a speck beside", {{0, 10, 0, U'A', false}, {11, 13, 0, 0, true}, {15, 25, 0, U'B', false}}, "AB\n"},
        // A speck first in the line: the next character keeps its place.
        {"a speck first", {{0, 3, 2, 0, true}, {15, 25, 0, U'B', false}}, "   B\n"},
        {"nothing but a speck", {{0, 3, 0, 0, true}}, "\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(text_of(c.marks), c.text) << c.what;
}

}  // namespace
