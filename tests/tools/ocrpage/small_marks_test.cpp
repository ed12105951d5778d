// Small marks of an invoice set in DejaVu Sans Mono and read with the font
// built from it: commas, periods and hyphens among the text, a rule of
// dashes on a line of its own, and specks apart at the lines' ends, at the
// font's scale and at the scales of 200 and 300 dpi pages.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <unistd.h>
#include <vector>

#include "ocr/ocr.h"
#include "tests/support/paths.h"
#include "tools/fonts/font_face.h"
#include "tools/ocrpage/line_scale.h"
#include "tools/ocrpage/page_reading.h"
#include "tools/ocrpage/reading_font.h"
#include "tools/ocrpage/recognize_frame.h"
#include "tools/ocrpage/scale.h"
#include "tools/ocrpage/text_output.h"
#include "tools/textpage/text_render.h"

namespace {

const char* const kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// The rule is the second line; the others carry the marks among text.
const std::u32string kInvoice =
    U"Invoice 2023-2524, dated 2023-01-31.\n"
    U"------------------------------------\n"
    U"Net 1,505.46 VAT 376.36 due 8,2.\n"
    U"Ref. PO-V911-R4F, item 12-7, qty 3.\n";

const std::vector<std::string> kLines = {
    "Invoice 2023-2524, dated 2023-01-31.",
    "------------------------------------",
    "Net 1,505.46 VAT 376.36 due 8,2.",
    "Ref. PO-V911-R4F, item 12-7, qty 3.",
};

// The marks of a text, every other character an "x": the digits of this
// face (a dotted 0 against 8 and B) are another matter.
std::string marks_of(const std::string& text)
{
    std::string out = text;
    for (char& ch : out)
        if (ch != ',' && ch != '.' && ch != '-' && ch != ' ') ch = 'x';
    return out;
}

class OcrpageSmallMarks : public ::testing::TestWithParam<unsigned> {
protected:
    void SetUp() override
    {
        if (access(kMono, R_OK) != 0) GTEST_SKIP() << kMono << " not installed";
        FontFace face;
        std::string error;
        // Set at four times the size and averaged down, as a scanner's
        // pixels average the print: a comma's tail is then a pixel shorter
        // or longer than the font's.
        ASSERT_TRUE(face.open(kMono, 4 * GetParam(), &error)) << error;
        Bitmap fine;
        TextPageLayout margins;
        margins.margin = -1;
        ASSERT_TRUE(render_text_page(face, kInvoice, margins, &fine, &error)) << error;
        page_ = resample(fine, 0.25);
        ocr = OcrEngine{};
        ASSERT_TRUE(prepare_reading_font(source_path("samples/dejavu-sans-mono.fnt"), {}, &font_, &error))
            << error;
    }

    // The text of one line's characters framed on `baseline` at the
    // line's scale, blanks left out.
    std::string read_on(const PageLayout& layout, const PageLine& line, int32_t baseline, double scale) const
    {
        std::string text;
        for (uint32_t i = 0; i < line.char_count; ++i) {
            const PageChar& c = layout.chars[line.first_char + i];
            const int32_t under = baseline_under(line, baseline, (c.box.x0 + c.box.x1) / 2.0);
            const CharReading r =
                read_frame(frame_page_character(layout, under, c, scale, font_.baseline_row), 40);
            text += r.how == HowFound::rejected ? '?' : static_cast<char>(r.code);
        }
        return text;
    }

    // The text the reader gives for a page, "?" for what it rejects.
    std::string text_of(const Bitmap& page) const
    {
        static PageReading reading;
        read_page(page, font_, ReadOptions{40}, &reading);
        return reading_text(reading, "?");
    }

    // The page with room to the right and below for marks drawn in.
    Bitmap with_room(uint32_t right, uint32_t below) const
    {
        Bitmap out(page_.width + right, page_.height + below);
        for (uint32_t y = 0; y < page_.height; ++y) std::copy_n(page_.row(y), page_.stride, out.row(y));
        return out;
    }

    // The page laid out, with room below it for a line of marks drawn a
    // line's pitch under its last line (and `right` advances to the right).
    struct Room {
        PageLayout layout;
        Bitmap page;
        uint32_t top = 0;        // the row a pitch under the page's end
        double text_height = 0;  // the last line's
        uint32_t thick = 0;      // a rule's thickness at this size
        const PageLine& last() const { return layout.lines.back(); }
    };

    void room_under_the_text(Room* room, double right = 0) const
    {
        layout_page(page_, &room->layout);
        ASSERT_EQ(room->layout.lines.size(), kLines.size());
        const uint32_t pitch = static_cast<uint32_t>(room->last().box.height() * 2);
        room->page = with_room(static_cast<uint32_t>(right * room->last().advance), 2 * pitch);
        room->top = page_.height + pitch;
        room->text_height = line_text_heights(room->layout).back();
        room->thick = std::max<uint32_t>(2, GetParam() / 12);
    }

    Bitmap page_;
    FontGeometry font_;
};

// A line of dashes alone shows the layout nothing but the dashes' own
// bottoms, so it takes them for the baseline and every dash, framed there,
// sits where a period does. Moved on from the line above by the page's line
// pitch, the rule stands where a line of text would, and reads as dashes.
TEST_P(OcrpageSmallMarks, RuleOfDashesStandsWhereALineOfTextWould)
{
    PageLayout layout;
    layout_page(page_, &layout);
    ASSERT_EQ(layout.lines.size(), kLines.size());
    const std::vector<double> heights = line_text_heights(layout);
    const double scale = scale_for(heights[0], font_.text_height);
    const PageLine& rule = layout.lines[1];
    ASSERT_EQ(rule.char_count, kLines[1].size());
    EXPECT_EQ(read_on(layout, rule, rule.baseline, scale), std::string(kLines[1].size(), '.'));

    const int32_t bottoms = rule.baseline;
    place_mark_lines(heights, &layout);
    const int32_t above = layout.lines[0].baseline, below = layout.lines[2].baseline;
    EXPECT_GT(rule.baseline, bottoms);
    EXPECT_NEAR(rule.baseline - above, below - rule.baseline, 2);  // the neighbours' round bottoms
    EXPECT_EQ(read_on(layout, rule, rule.baseline, scale), kLines[1]);
    for (size_t l = 0; l < layout.lines.size(); ++l) {
        if (l == 1) continue;
        const PageLine& line = layout.lines[l];
        std::string expected;
        for (char ch : kLines[l])
            if (ch != ' ') expected += ch;
        EXPECT_EQ(marks_of(read_on(layout, line, line.baseline, scale)), marks_of(expected)) << "line " << l;
    }
}

// Among text the baseline is known: a comma whose reference sits a row from
// where the page's comma lands holds a period that fits at once, and the
// period's exact fit ends every other search of the character. The whole
// page's reading, the rule aside, has its marks where the text has them.
TEST_P(OcrpageSmallMarks, CommasPeriodsAndHyphensAmongTextRead)
{
    const std::string text = text_of(page_);
    const std::vector<std::string> lines = text_lines(text);
    ASSERT_EQ(lines.size(), kLines.size()) << text;
    for (size_t l = 0; l < kLines.size(); ++l) {
        if (l == 1) continue;
        EXPECT_EQ(marks_of(lines[l]), marks_of(kLines[l])) << "line " << l;
    }
}

// A copy's specks beside a line, several blanks past its last character,
// come near a quote or an apostrophe, and one between two letters of a
// word near a period; standing apart at the line's end, or without a cell
// of their own on the line's pitch, they are no punctuation, and the text
// is read as without them.
TEST_P(OcrpageSmallMarks, SpecksApartOrBetweenLettersAreNoMarks)
{
    PageLayout layout;
    layout_page(page_, &layout);
    ASSERT_EQ(layout.lines.size(), kLines.size());
    const double text_height = line_text_heights(layout)[0];
    // Ticks a quarter of the text's height at the top of lines 1 and 3,
    // five advances past their ends; the page widened to hold them.
    Bitmap specked = with_room(static_cast<uint32_t>(8 * layout.lines[0].advance), 0);
    for (size_t l : {0u, 3u}) {
        const PageLine& line = layout.lines[l];
        const uint32_t x = static_cast<uint32_t>(line.box.x1 + 5 * line.advance);
        const uint32_t tall = static_cast<uint32_t>(text_height / 4);
        for (uint32_t y = line.box.y0; y < line.box.y0 + tall; ++y)
            for (uint32_t dx = 0; dx < 2; ++dx) specked.set_ink(x + dx, y);
    }
    // A dot on the baseline between the "n" and the "v" of "Invoice".
    const PageChar& n = layout.chars[layout.lines[0].first_char + 1];
    const PageChar& v = layout.chars[layout.lines[0].first_char + 2];
    ASSERT_LT(n.box.x1 + 1, v.box.x0);
    const uint32_t dot_x = static_cast<uint32_t>((n.box.x1 + v.box.x0) / 2);
    const uint32_t dot_y = static_cast<uint32_t>(layout.lines[0].baseline - 1);
    for (uint32_t dy = 0; dy < 2; ++dy)
        for (uint32_t dx = 0; dx < 2; ++dx) specked.set_ink(dot_x + dx - 1, dot_y + dy);
    EXPECT_EQ(text_of(specked), text_of(page_));
}

// A square speck in the blank between two words, at a hyphen's height,
// comes nearest a hyphen; but a hyphen is far longer than it is tall, and
// a mark under half of its reference's ink either way is no hyphen.
TEST_P(OcrpageSmallMarks, ASquareSpeckInABlankIsNoHyphen)
{
    PageLayout layout;
    layout_page(page_, &layout);
    ASSERT_EQ(layout.lines.size(), kLines.size());
    const double text_height = line_text_heights(layout)[0];
    const uint32_t side = static_cast<uint32_t>(std::lround(text_height / 8));
    Bitmap specked = with_room(0, 0);
    // In the blank after "Invoice", its seventh mark, at a hyphen's height.
    const PageLine& first = layout.lines[0];
    const PageChar& e = layout.chars[first.first_char + 6];
    const uint32_t x = static_cast<uint32_t>(e.box.x1 + first.advance / 3);
    const uint32_t top = static_cast<uint32_t>(first.baseline - text_height / 3);
    for (uint32_t y = top; y < top + side; ++y)
        for (uint32_t dx = 0; dx < side; ++dx) specked.set_ink(x + dx, y);
    EXPECT_EQ(text_of(specked), text_of(page_));
}

// Specks come in clusters: two ticks together past a line's end, and a
// row of two specks under the text, which the layout takes for a line of
// its own (it stays, empty).
TEST_P(OcrpageSmallMarks, ClustersOfSpecksAreNoMarks)
{
    Room room;
    ASSERT_NO_FATAL_FAILURE(room_under_the_text(&room, 8));
    const PageLine& last = room.last();
    const uint32_t tall = static_cast<uint32_t>(line_text_heights(room.layout)[0] / 4);
    const auto tick = [&](double x, uint32_t top) {
        for (uint32_t y = top; y < top + tall; ++y)
            for (uint32_t dx = 0; dx < 2; ++dx) room.page.set_ink(static_cast<uint32_t>(x) + dx, y);
    };
    const PageLine& third = room.layout.lines[2];
    for (int k : {5, 6}) tick(third.box.x1 + k * third.advance, static_cast<uint32_t>(third.box.y0));
    for (int k : {3, 9}) tick(last.box.x0 + k * last.advance, room.top);
    EXPECT_EQ(text_of(room.page), text_of(page_) + "\n");
}

// A picture's rim that the cut broke apart: a blot that no reference comes
// near, then flat marks of a few lengths along one row, is no text.
TEST_P(OcrpageSmallMarks, ARaggedRimOfMarksIsNoText)
{
    Room room;
    ASSERT_NO_FATAL_FAILURE(room_under_the_text(&room));
    const double text_height = room.text_height, advance = room.last().advance;
    const uint32_t bottom = room.top + static_cast<uint32_t>(text_height);
    const uint32_t x0 = static_cast<uint32_t>(room.last().box.x0);
    const auto fill = [&](double left, double right, uint32_t from) {
        for (uint32_t y = from; y < bottom; ++y)
            for (uint32_t x = static_cast<uint32_t>(left); x < static_cast<uint32_t>(right); ++x)
                room.page.set_ink(x, y);
    };
    // The blot: a corner filled solid, its edge a diagonal.
    const uint32_t top = bottom - static_cast<uint32_t>(text_height);
    for (uint32_t y = top; y < bottom; ++y)
        fill(x0, x0 + 1.2 * advance * (y - top + 1) / text_height, y);
    const uint32_t thick = room.thick;
    for (int k = 2; k < 12; ++k) fill(x0 + k * advance, x0 + k * advance + (k % 3 + 1) * thick, bottom - thick);
    EXPECT_EQ(text_of(room.page), text_of(page_) + "\n");
}

// A rule drawn under the text, one piece of ink that the layout cuts at
// the advance into pieces read as hyphens, is a bar, not a line of text:
// its line stays, empty.
TEST_P(OcrpageSmallMarks, ARuleDrawnAsOnePieceIsNoText)
{
    Room room;
    ASSERT_NO_FATAL_FAILURE(room_under_the_text(&room));
    const PageLine& last = room.last();
    for (uint32_t y = room.top; y < room.top + room.thick; ++y)
        for (uint32_t x = static_cast<uint32_t>(last.box.x0); x < static_cast<uint32_t>(last.box.x1); ++x)
            room.page.set_ink(x, y);
    EXPECT_EQ(text_of(room.page), text_of(page_) + "\n");
}

// A picture's edge that breaks up: a short piece cut at the advance into
// four, then three marks of its own, one advance apart, is no text either.
TEST_P(OcrpageSmallMarks, ARuleThatBreaksUpIsNoText)
{
    Room room;
    ASSERT_NO_FATAL_FAILURE(room_under_the_text(&room));
    const uint32_t advance = static_cast<uint32_t>(room.last().advance + 0.5), thick = room.thick;
    const uint32_t x0 = static_cast<uint32_t>(room.last().box.x0), rule_end = x0 + 4 * advance;
    for (uint32_t y = room.top; y < room.top + thick; ++y) {
        for (uint32_t x = x0; x < rule_end; ++x) room.page.set_ink(x, y);
        for (uint32_t mark = 1; mark <= 3; ++mark)
            for (uint32_t x = rule_end + mark * advance - thick; x < rule_end + mark * advance + thick; ++x)
                room.page.set_ink(x, y);
    }
    EXPECT_EQ(text_of(room.page), text_of(page_) + "\n");
}

// A picture's wavy edge, one piece of ink, cut at the advance into pieces
// that read as letters nothing came near ("w", "m", "a"), is no text either.
TEST_P(OcrpageSmallMarks, AWavyEdgeInOnePieceIsNoText)
{
    Room room;
    ASSERT_NO_FATAL_FAILURE(room_under_the_text(&room));
    const PageLine& last = room.last();
    const double top = room.top, swing = room.text_height / 2;
    const uint32_t x0 = static_cast<uint32_t>(last.box.x0), x1 = x0 + static_cast<uint32_t>(12 * last.advance);
    for (uint32_t x = x0; x < x1; ++x) {
        // A wave of a third of an advance, its crests at the top.
        const double phase = std::fmod((x - x0) / (last.advance / 3), 2.0);
        const uint32_t y = static_cast<uint32_t>(top + swing * (phase < 1 ? phase : 2 - phase));
        for (uint32_t dy = 0; dy < room.thick + 1; ++dy) room.page.set_ink(x, y + dy);
    }
    EXPECT_EQ(text_of(room.page), text_of(page_) + "\n");
}

// 32 pixels is about the font's own size; 42 is 10 points at 300 dpi, read
// at about 0.72; 25 is 9 points at 200 dpi.
INSTANTIATE_TEST_SUITE_P(Sizes, OcrpageSmallMarks, ::testing::Values(32u, 42u, 25u),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                             return "px" + std::to_string(info.param);
                         });

}  // namespace
