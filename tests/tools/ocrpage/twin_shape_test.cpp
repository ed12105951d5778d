// Twins told apart by their outlines at the page's own resolution, where
// their heights tell little.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <unistd.h>

#include "ocr/ocr.h"
#include "tests/tools/ocrpage/draw.h"
#include "tests/tools/ocrpage/prepared_font.h"
#include "tests/tools/ocrpage/text_pages.h"
#include "tools/imageio/page_image.h"
#include "tools/ocrpage/layout.h"
#include "tools/ocrpage/page_reading.h"
#include "tools/ocrpage/text_output.h"
#include "tools/ocrpage/twin_shape.h"

namespace {

// A ring `w` x `h` whose outline is the superellipse |x|^n + |y|^n = 1: an
// ellipse at n = 2, a rounded rectangle as n grows.
Bitmap ring(uint32_t w, uint32_t h, double n)
{
    Bitmap b(w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const double u = std::abs((x + 0.5) / w * 2 - 1), v = std::abs((y + 0.5) / h * 2 - 1);
            const double outer = std::pow(u, n) + std::pow(v, n);
            const double iu = u * w / (w - 6.0), iv = v * h / (h - 6.0);
            if (outer <= 1 && std::pow(iu, n) + std::pow(iv, n) > 1) b.set_ink(x, y);
        }
    return b;
}

// The page with every digit's middle rows taken out, all but one of those
// by which its "0" stands taller than its "O": a cut whose figures stand
// lower than the font's. Straight sides lose rows; the round ends keep
// their shape. *rows tells how many were taken.
Bitmap lower_figures(const Bitmap& page, const std::u32string& text, int32_t* rows)
{
    static PageLayout layout;
    layout_page(page, &layout);
    const std::u32string printed = printed_of(text);
    EXPECT_EQ(layout.chars.size(), printed.size());
    const size_t zero = printed.find(U'0'), oh = printed.find(U'O');
    *rows = layout.chars[zero].box.height() - layout.chars[oh].box.height() - 1;
    Bitmap out = page;
    for (size_t i = 0; i < layout.chars.size() && i < printed.size(); ++i) {
        if (printed[i] < U'0' || printed[i] > U'9') continue;
        const Box& b = layout.chars[i].box;
        const int32_t middle = (b.y0 + b.y1) / 2;
        for (int32_t y = middle + *rows - 1; y >= b.y0; --y)
            for (int32_t x = b.x0; x < b.x1; ++x) {
                const int32_t from = y - *rows;
                const bool ink = from >= b.y0 && page.ink(static_cast<uint32_t>(x), static_cast<uint32_t>(from));
                uint8_t& byte = out.row(static_cast<uint32_t>(y))[x >> 3];
                const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
                byte = ink ? static_cast<uint8_t>(byte | bit) : static_cast<uint8_t>(byte & ~bit);
            }
    }
    return out;
}

}  // namespace

TEST(OcrpageTwinShape, RoundedRectanglesFillTheirEndsMoreThanEllipses)
{
    for (uint32_t h : {16u, 24u, 32u, 48u}) {
        const uint32_t w = h * 2 / 3;
        EXPECT_GT(end_fill(ring(w, h, 4)), end_fill(ring(w, h, 2)) + 0.05) << h;
    }
    EXPECT_EQ(end_fill(Bitmap(10, 10)), 0);
}

TEST(OcrpageTwinShape, OcrBZeroIsSquarerThanItsO)
{
    prepared_font("samples/ocr-b.fnt");
    const double zero = end_fill(ocr_record(ocr_find_reference('0')));
    const double oh = end_fill(ocr_record(ocr_find_reference('O')));
    EXPECT_GT(zero, oh + kReferencesApart);
}

// Random codes leave no word to lean on, and with the figures a row or two
// lower the height says little: the outline decides.
TEST(OcrpageTwinShape, LowFiguresReadByTheirOutline)
{
    if (access(kOcrBFace, R_OK) != 0) GTEST_SKIP();
    const std::u32string text =
        U"I1I1558O<6ZWSO<2IOR7O8<07B1X\n"
        U"REF 0U0ONT 8O9I-NPEO0 10DEC23\n"
        U"14H5SYI<95SS0IO<1O752I2SO<XOW04UD<B30D3E\n"
        U"08Z5O705S6D<<5901098<2611011I4E07OOS<<<<<<92\n"
        U"P<LSOLOPES<<SIOBHAN<SOFIA<OSKAR<<<<<<<<<<<<<\n";
    const std::string expected = ascii_of(text);
    static PageReading reading;
    for (unsigned size : {42u, 55u, 60u, 83u}) {
        int32_t rows = 0;
        const Bitmap low = lower_figures(ocrb_page(text, size), text, &rows);
        ASSERT_GE(rows, 1) << size;
        // As printed, a pixel bolder, and blurred (a box of five pixels, cut
        // midway between ink and paper).
        const Bitmap worn[] = {low, thicker(low), threshold_grey(grey_page(low, 0, 255, 2), 128)};
        for (size_t w = 0; w < std::size(worn); ++w) {
            const FontGeometry geometry = prepared_font("samples/ocr-b.fnt");
            read_page(worn[w], geometry, ReadOptions{40}, &reading);
            const std::string read = reading_text(reading, "?");
            // A blur makes a lowered "8" a "B" too; the twins are what is asked.
            int confused = 0;
            for (size_t i = 0; i < read.size() && i < expected.size(); ++i)
                confused += (expected[i] == '0' && read[i] == 'O') || (expected[i] == 'O' && read[i] == '0');
            EXPECT_EQ(read.size(), expected.size()) << size << " wear " << w << "\n" << read;
            EXPECT_EQ(confused, 0) << size << " wear " << w << "\n" << read;
        }
    }
}
