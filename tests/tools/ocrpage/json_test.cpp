// The JSON of a reading, on a reading put together by hand.
#include <gtest/gtest.h>

#include "tools/ocrpage/json_output.h"

namespace {

TEST(OcrpageJson, StringsEscaped)
{
    EXPECT_EQ(json_string("a\"b\\c\n\x01\xC3\xA9"), "\"a\\\"b\\\\c\\u000a\\u0001\xC3\xA9\"");
}

// Compares the whole text, so key order, spacing and line breaks are part of what is checked.
TEST(OcrpageJson, LinesAndCharacters)
{
    PageReading reading;
    PageLine line;
    line.box = {10, 20, 40, 50};
    line.baseline = 48;
    line.advance = 15;
    line.char_count = 2;
    reading.layout.lines.push_back(line);
    PageChar a, b;
    a.box = {10, 20, 22, 49};
    b.box = {26, 22, 40, 50};
    // The blanks and the split mark come from the layout's character, the clipped mark from its
    // reading; the two lists are matched by index.
    b.spaces_before = 1;
    b.split = true;
    reading.layout.chars = {a, b};
    // In order: text height, scale and font, the last an index from 0 into the fonts passed below,
    // so 1 is b.fnt.
    reading.lines.push_back({30, 0.75, 1});
    CharReading ra;
    ra.record = 3;
    ra.code = 'A';
    ra.character = U'A';
    ra.error = 2;
    ra.how = HowFound::accepted;
    ra.position = 4;
    ra.scale = 0.75;
    CharReading rb;
    // With no code set, code and error are written as null, position is left out, and the
    // character is the "?" passed to reading_json.
    rb.how = HowFound::rejected;
    rb.scale = 0.75;
    rb.clipped = true;
    reading.chars = {ra, rb};
    FontGeometry g;
    g.baseline_row = 24;
    g.text_height = 23;
    const std::string json = reading_json(reading, {{"a.fnt", g}, {"b.fnt", g}}, 100, 60, "?");
    EXPECT_EQ(json,
              "{\"width\": 100, \"height\": 60, \"fonts\": [{\"file\": \"a.fnt\", \"baseline_row\": 24, "
              "\"text_height\": 23}, {\"file\": \"b.fnt\", \"baseline_row\": 24, \"text_height\": 23}],\n"
              " \"lines\": [\n"
              "  {\"box\": [10, 20, 40, 50], \"baseline\": 48, \"slope\": 0, \"advance\": 15, \"text_height\": 30, "
              "\"scale\": 0.75, \"font\": 1, \"chars\": [\n"
              "    {\"box\": [10, 20, 22, 49], \"code\": 65, \"char\": \"A\", \"error\": 2, \"found\": "
              "\"accepted\", \"position\": 4, \"scale\": 0.75, \"clipped\": false, \"split\": false, "
              "\"spaces_before\": 0},\n"
              "    {\"box\": [26, 22, 40, 50], \"code\": null, \"char\": \"?\", \"error\": null, \"found\": "
              "\"rejected\", \"scale\": 0.75, \"clipped\": true, \"split\": true, \"spaces_before\": 1}]}\n"
              " ]}\n");
    // Without lines the array closes at once as [], with no line break inside, while the fonts are
    // still listed.
    PageReading empty;
    EXPECT_EQ(reading_json(empty, {{"a.fnt", g}}, 3, 4, "?"),
              "{\"width\": 3, \"height\": 4, \"fonts\": [{\"file\": \"a.fnt\", \"baseline_row\": 24, "
              "\"text_height\": 23}],\n \"lines\": []}\n");
}

}  // namespace
