// A copy's marks that came near the font's small marks: specks under the
// size of the page's own periods, and thin upright streaks far taller than
// the mark they were read as. Each line is set by hand, read as the bundled OCR-B
// font's references, so that the rules meet exactly the marks the tables
// name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ocr/ocr.h"
#include "tests/support/paths.h"
#include "tools/ocrpage/noise.h"
#include "tools/ocrpage/reading_font.h"

namespace {

constexpr double kHeight = 40;   // the line's text height
constexpr int32_t kAdvance = 24;

struct Mark {
    char code;
    int32_t width, height;  // its box, of one piece of ink
    uint8_t error;
    int32_t blanks = 1;     // before it
};

class CopySpecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ocr = OcrEngine{};
        FontGeometry geometry;
        std::string error;
        ASSERT_TRUE(prepare_reading_font(source_path("samples/ocr-b.fnt"), {}, &geometry, &error)) << error;
    }

    // One line of marks at the font's scale, standing on one baseline with
    // the letters "AB" before them, each its own piece of ink and a
    // character of its own, a blank apart.
    static PageReading line_of(const std::vector<Mark>& marks)
    {
        PageReading reading;
        PageLine line;
        line.baseline = 40;
        line.advance = kAdvance;
        std::vector<Mark> all = {{'A', 20, 40, 0}, {'B', 20, 40, 0}};
        all.insert(all.end(), marks.begin(), marks.end());
        for (size_t i = 0; i < all.size(); ++i) {
            const Mark& m = all[i];
            PageChar c;
            const int32_t x = static_cast<int32_t>(2 * i) * kAdvance;
            c.box = {x, 41 - m.height, x + m.width, 41};
            c.spaces_before = i == 0 ? 0 : m.blanks;
            c.first_part = static_cast<uint32_t>(reading.layout.parts.size());
            c.part_count = 1;
            Component piece;
            piece.box = c.box;
            piece.pixels = static_cast<uint32_t>(m.width * m.height);
            reading.layout.parts.push_back(static_cast<uint32_t>(reading.layout.ink.components.size()));
            reading.layout.ink.components.push_back(piece);
            line.box.add(c.box);
            reading.layout.chars.push_back(c);
            CharReading r;
            r.record = ocr_find_reference(static_cast<uint8_t>(m.code));
            r.how = HowFound::accepted;
            r.code = static_cast<uint8_t>(m.code);
            r.character = static_cast<char32_t>(m.code);
            r.error = m.error;
            reading.chars.push_back(r);
        }
        line.char_count = static_cast<uint32_t>(all.size());
        reading.layout.lines.push_back(line);
        reading.lines.push_back(LineReading{kHeight, 1.0, 0});
        return reading;
    }

    // The marks after "AB" that are noise, as "1" and "0".
    static std::string noise_of(const std::vector<Mark>& marks)
    {
        PageReading reading = line_of(marks);
        mark_noise(&reading, {kHeight});
        std::string out;
        for (size_t i = 2; i < reading.chars.size(); ++i) out += reading.chars[i].noise ? '1' : '0';
        return out;
    }
};

TEST_F(CopySpecks, APeriodUnderTwoFifthsOfThePagesPeriodsIsASpeck)
{
    const Mark period{'.', 7, 8, 0};  // the page's own: 56 pixels of box
    EXPECT_EQ(noise_of({period, period, period, {'.', 5, 5, 0}, {'.', 6, 4, 1}}), "00000");  // 25 and 24
    EXPECT_EQ(noise_of({period, period, period, {'.', 5, 4, 0}, {'.', 3, 3, 4}}), "00011");  // under 22.4
    // Two sure periods are too few to tell the page's size by.
    EXPECT_EQ(noise_of({period, period, {'.', 5, 4, 4}}), "000");
}

TEST_F(CopySpecks, AMarkFarTallerThanItsReferenceIsAStreak)
{
    const int32_t dot = ocr_record(ocr_find_reference('.')).ink_height;
    const int32_t quote = ocr_record(ocr_find_reference('\'')).ink_height;
    EXPECT_EQ(noise_of({{'.', 4, 2 * dot + 2, 0}, {'.', 4, 2 * dot + 3, 0}}), "01");
    EXPECT_EQ(noise_of({{'\'', 4, 2 * quote + 2, 0}, {'\'', 4, 2 * quote + 3, 0}}), "01");
    // As tall, but no upright stroke: a filler cut flat, read as a hyphen.
    const int32_t dash = ocr_record(ocr_find_reference('-')).ink_height;
    EXPECT_EQ(noise_of({{'-', 3 * (2 * dash + 3) - 1, 2 * dash + 3, 0}, {'-', 4, 2 * dash + 3, 0}}), "01");
}

// A card's edge or a rule beside the text, broken by the cut into a piece
// on each line: a hairline standing apart at the line's end. Apart, but as
// wide as a stroke, a letter stays; so does a hairline that keeps close.
TEST_F(CopySpecks, AHairlineApartAtALinesEndIsAnEdge)
{
    const struct {
        Mark mark;
        const char* noise;
    } cases[] = {
        {{'\'', 2, 14, 0, 4}, "1"},  // thinner than a tenth of the text height
        {{'|', 4, 40, 0, 3}, "1"},
        {{'\'', 2, 14, 0, 1}, "0"},  // close to its word
        {{'l', 5, 40, 0, 4}, "0"},    // a stroke's width
        {{'-', 14, 4, 0, 4}, "0"},    // flat
    };
    for (const auto& c : cases) EXPECT_EQ(noise_of({c.mark}), c.noise) << c.mark.code << " " << c.mark.blanks;
}

// A picture's grain far out at a line's end: marks under two thirds of the
// text height, one of them like nothing of the font. Read well, or close
// to the text, or as tall as a letter, they stay.
TEST_F(CopySpecks, GrainFarOutAtALinesEndIsNoText)
{
    // Marks of their references' own size, so that no speck rule takes them.
    const auto mark = [](char code, uint8_t error, int32_t blanks) {
        const ReferenceRecord& r = ocr_record(ocr_find_reference(static_cast<uint8_t>(code)));
        return Mark{code, r.ink_width, r.ink_height, error, blanks};
    };
    ASSERT_LT(mark('>', 0, 0).height * 3, kHeight * 2);
    EXPECT_EQ(noise_of({mark('*', 254, 7), mark('>', 45, 0), mark('*', 3, 0)}), "111");
    EXPECT_EQ(noise_of({mark('*', 2, 7), mark('*', 2, 1)}), "00");
    EXPECT_EQ(noise_of({mark('*', 254, 2), mark('>', 45, 1)}), "00");
    EXPECT_EQ(noise_of({mark('*', 254, 7), {'F', 20, 40, 2, 1}}), "00");
}

}  // namespace
