// Twins of a font: references the 32 x 32 measurement cannot tell apart,
// decided by their height on the page.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unistd.h>

#include "ocr/ocr.h"
#include "tests/support/paths.h"
#include "tests/tools/ocrpage/prepared_font.h"
#include "tests/tools/ocrpage/draw.h"
#include "tests/tools/ocrpage/text_pages.h"
#include "tools/fonts/font_face.h"
#include "tools/imageio/page_image.h"
#include "tools/ocrpage/layout.h"
#include "tools/ocrpage/page_reading.h"
#include "tools/ocrpage/reading_font.h"
#include "tools/ocrpage/text_output.h"
#include "tools/ocrpage/twins.h"
#include "tools/textpage/text_render.h"

namespace {

const char* const kOcrB = kOcrBFace;

std::string codes_of(TwinTable* table, uint8_t code)
{
    const uint16_t* twins = nullptr;
    const uint8_t n = twins_of(table, ocr_find_reference(code), &twins);
    std::string out;
    for (uint8_t i = 0; i < n; ++i) out += static_cast<char>(ocr_record(twins[i]).code);
    return out;
}


}  // namespace

TEST(OcrpageTwins, ZeroAndOAreTwinsInOcrB)
{
    prepared_font("samples/ocr-b.fnt");
    static TwinTable table;
    forget_twins(&table);
    EXPECT_EQ(codes_of(&table, '0'), "O");
    EXPECT_EQ(codes_of(&table, 'O'), "0");
    // Pairs the search separates are no twins, however alike they look.
    EXPECT_EQ(codes_of(&table, '8'), "");
    EXPECT_EQ(codes_of(&table, 'A'), "");
}

TEST(OcrpageTwins, HeightOnThePageDecides)
{
    prepared_font("samples/ocr-b.fnt");
    static TwinTable table;
    forget_twins(&table);
    const uint16_t zero = ocr_find_reference('0'), oh = ocr_find_reference('O');
    // A page at 1.5 times the font, its strokes a pixel bolder than the
    // font's: every character one row taller than its scale alone gives.
    const HeightFit fit{1.5, 1};
    const double zero_rows = fit.predict(ocr_record(zero)), oh_rows = fit.predict(ocr_record(oh));
    ASSERT_GT(zero_rows, oh_rows + 2);
    EXPECT_EQ(twin_by_height(&table, oh, zero_rows, fit), zero);
    EXPECT_EQ(twin_by_height(&table, zero, oh_rows, fit), oh);
    EXPECT_EQ(twin_by_height(&table, oh, oh_rows + 0.4, fit), oh);
    // Halfway between, the search's own choice stands.
    const double between = (zero_rows + oh_rows) / 2;
    EXPECT_EQ(twin_by_height(&table, oh, between, fit), oh);
    EXPECT_EQ(twin_by_height(&table, zero, between, fit), zero);
    EXPECT_EQ(twin_by_height(&table, oh, zero_rows, HeightFit{}), oh);
}

TEST(OcrpageTwins, PagesOfZerosAndOsRead)
{
    if (access(kOcrB, R_OK) != 0) GTEST_SKIP();
    const std::u32string text =
        U"P<NOROOLSEN<<ODD<OLAV<<<<<<<<<<<<<<<<<<<<<<\n"
        U"O0O0O12X<<0NOR8001012M3010109<<<<<<<<<<<<00\n"
        U"BOOK 0F 0RDERS: 1000 OX, 2040 COWS, 0 GOATS\n";
    const std::string expected = ascii_of(text);
    static PageReading reading;
    for (unsigned size : {32u, 42u, 55u, 60u, 83u}) {
        FontFace face;
        std::string error;
        Bitmap page;
        ASSERT_TRUE(face.open(kOcrB, size, &error)) << error;
        ASSERT_TRUE(render_text_page(face, text, TextPageLayout{}, &page, &error)) << error;
        for (bool bold : {false, true}) {
            const FontGeometry geometry = prepared_font("samples/ocr-b.fnt");
            read_page(bold ? thicker(page) : page, geometry, ReadOptions{40}, &reading);
            EXPECT_EQ(reading_text(reading, "?"), expected) << size << (bold ? " bold" : "");
        }
    }
}

// Scans of a line of capitals and "0"s at 300 to 600 dpi, cut from grey:
// each line's few heights of nearly one size make a poor fit of their own,
// and the page's decides.
TEST(OcrpageTwins, ScannedLinesOfCapitalsTakeThePagesFit)
{
    if (access(kOcrB, R_OK) != 0) GTEST_SKIP();
    const std::u32string text =
        U"ODONNELL<ODONNELL<<BODIL<OSKAR<<<<<<<<<<<<<\n"
        U"1000 OX, 2040 COWS, 0 GOATS, 3009 HENS\n"
        U"BOOK OF ORDERS: 0808 ROOMS OF 0 DOORS\n"
        U"L898902C36UTO7408122F1204159ZE184226B<<<<<10\n";
    const std::string expected = ascii_of(text);
    static PageReading reading;
    for (unsigned size : {168u, 224u, 332u}) {
        const Greymap grey = reduced(grey_page(ocrb_page(text, size), 30, 240), 4);
        const FontGeometry geometry = prepared_font("samples/ocr-b.fnt");
        read_page(threshold_grey(grey, 135), geometry, ReadOptions{40}, &reading);
        EXPECT_EQ(reading_text(reading, "?"), expected) << size / 4;
    }
}

// A page strewn with pepper, a pixel in a hundred turned, and a speck touching
// the top and the bottom of every "O": each stands two rows taller, as
// tall as a "0", although its own strokes end where its fellows' do.
Bitmap peppered(const std::u32string& text, unsigned size, unsigned seed)
{
    Bitmap page = ocrb_page(text, size);
    static PageLayout layout;
    layout_page(page, &layout);
    const std::u32string printed = printed_of(text);
    EXPECT_EQ(layout.chars.size(), printed.size());
    for (size_t i = 0; i < layout.chars.size() && i < printed.size(); ++i) {
        if (printed[i] != U'O') continue;
        const Box& b = layout.chars[i].box;
        const uint32_t middle = static_cast<uint32_t>((b.x0 + b.x1) / 2);
        page.set_ink(middle, static_cast<uint32_t>(b.y0 - 1));
        page.set_ink(middle + 3, static_cast<uint32_t>(b.y1));
    }
    std::mt19937 rng(seed);
    std::uniform_int_distribution<uint32_t> hundred(0, 99);
    for (uint32_t y = 0; y < page.height; ++y)
        for (uint32_t x = 0; x < page.width; ++x)
            if (hundred(rng) == 0) page.row(y)[x >> 3] ^= static_cast<uint8_t>(0x80 >> (x & 7));
    return page;
}

TEST(OcrpageTwins, SpecksTouchingACharacterLeaveItsHeight)
{
    if (access(kOcrB, R_OK) != 0) GTEST_SKIP();
    const std::u32string text =
        U"P<NOROOLSEN<<ODD<OLAV<<<<<<<<<<<<<<<<<<<<<<\n"
        U"O0O0O12X<<0NOR8001012M3010109<<<<<<<<<<<<00\n"
        U"1000 OX 2040 COWS 0 GOATS 3009 HENS OR DOGS\n";
    const std::string expected = ascii_of(text);
    static PageReading reading;
    for (unsigned size : {42u, 55u}) {
        const FontGeometry geometry = prepared_font("samples/ocr-b.fnt");
        read_page(peppered(text, size, size), geometry, ReadOptions{40}, &reading);
        const std::string read = reading_text(reading, "?");
        // Pepper breaks other characters too; the twins are what is asked.
        int confused = 0;
        for (size_t i = 0; i < read.size() && i < expected.size(); ++i)
            confused += (expected[i] == '0' && read[i] == 'O') || (expected[i] == 'O' && read[i] == '0');
        EXPECT_EQ(read.size(), expected.size()) << size << "\n" << read;
        EXPECT_EQ(confused, 0) << size << "\n" << read;
    }
}
