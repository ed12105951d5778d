// Whole pages set in real faces and read with the sample fonts built from
// them: the faces' own pages, a page at 1.5 times the font's scale, noise
// and thicker strokes, a font learned from one page reading another, and
// the learner's refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <unistd.h>

#include "ocr/ocr.h"
#include "tests/support/paths.h"
#include "tests/tools/ocrpage/prepared_font.h"
#include "tests/tools/ocrpage/draw.h"
#include "text/utf8.h"
#include "tools/fonts/font_face.h"
#include "tools/ocrpage/learn.h"
#include "tools/ocrpage/page_reading.h"
#include "tools/ocrpage/reading_font.h"
#include "tools/ocrpage/score.h"
#include "tools/ocrpage/text_output.h"
#include "tools/textpage/text_render.h"

namespace {

const char* const kOcrA = "/usr/share/fonts/truetype/ocr-a/OCRA.ttf";
const char* const kOcrB = "/usr/share/fonts/opentype/ocr-b/OCRB.otf";

const std::u32string kTravel =
    U"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<\n"
    U"L898902C36UTO7408122F1204159ZE184226B<<<<<10\n"
    U"Invoice 2024-117: 3 x widgets @ 12.50 = 37.50\n"
    U"{ \"id\": 42, \"ok\": true } (a|b) [c] ~e^f #$%&*\n";

const std::u32string kParagraph =
    U"The quick brown fox jumps over the lazy dog.\n"
    U"Pack my box with five dozen liquor jugs, then\n"
    U"ship 14 crates to dock 9 before 17:30 today.\n"
    U"Sphinx of black quartz, judge my vow: 26/26.\n";

// Face files come from Debian packages; without them a test is skipped.
bool have(const char* path) { return access(path, R_OK) == 0; }

Bitmap render(const char* face_path, unsigned pixel_size, const std::u32string& text)
{
    FontFace face;
    std::string error;
    Bitmap page;
    EXPECT_TRUE(face.open(face_path, pixel_size, &error)) << error;
    EXPECT_TRUE(render_text_page(face, text, TextPageLayout{}, &page, &error)) << error;
    return page;
}

std::string read_with(const std::string& font, const Bitmap& page, PageReading* reading,
                      const std::vector<uint8_t>& codes = {})
{
    const FontGeometry geometry = prepared_font(font, codes);
    ReadOptions options;
    options.reject_above = 40;
    read_page(page, geometry, options, reading);
    return reading_text(*reading, "?");
}

double cer_of(const std::string& text, const std::u32string& truth)
{
    std::u32string read;
    std::string error;
    EXPECT_TRUE(from_utf8(text, &read, &error));
    return score_reading(read, truth, false).cer();
}

// Salt and pepper: each pixel flipped with probability p, the same every run.
void add_noise(Bitmap* page, double p)
{
    std::mt19937 random(12345);
    std::bernoulli_distribution flip(p);
    for (uint32_t y = 0; y < page->height; ++y)
        for (uint32_t x = 0; x < page->width; ++x)
            if (flip(random)) page->row(y)[x >> 3] ^= uint8_t(0x80 >> (x & 7));
}


// OCR-B's zero and letter O are one pair that its font cannot tell apart
// (their pair error in samples/ocr-b.fnt is 0): with thicker strokes the two
// read alike, which is the font's limit, not the reader's.
std::string fold_zero(std::string text)
{
    for (char& c : text)
        if (c == '0') c = 'O';
    return text;
}
std::u32string fold_zero(std::u32string text)
{
    for (char32_t& c : text)
        if (c == U'0') c = U'O';
    return text;
}

// The page sheared as a page scanned askew is: column x moved down by
// x times slope (up when negative).
Bitmap sheared(const Bitmap& page, double slope)
{
    const uint32_t pad = static_cast<uint32_t>(std::abs(slope) * page.width) + 2;
    Bitmap out(page.width, page.height + pad);
    for (uint32_t y = 0; y < page.height; ++y)
        for (uint32_t x = 0; x < page.width; ++x)
            if (page.ink(x, y)) {
                const long shift = std::lround(x * slope) + (slope < 0 ? static_cast<long>(pad) : 0);
                out.set_ink(x, static_cast<uint32_t>(static_cast<long>(y) + shift));
            }
    return out;
}

struct Face {
    const char* face;
    const char* font;
    unsigned size;  // the sample font's pixel size (samples/FONTS.md)
};
const Face kFaces[] = {{kOcrA, "samples/ocr-a.fnt", 31}, {kOcrB, "samples/ocr-b.fnt", 32}};

TEST(OcrpagePage, TheFacesOwnPagesReadWithoutError)
{
    static PageReading reading;
    for (const Face& f : kFaces) {
        if (!have(f.face)) GTEST_SKIP() << f.face << " is not installed";
        const std::string text = read_with(f.font, render(f.face, f.size, kTravel), &reading);
        EXPECT_EQ(text, to_utf8(kTravel)) << f.font;
        for (const LineReading& l : reading.lines) EXPECT_EQ(l.scale, 1) << f.font;
    }
}

TEST(OcrpagePage, OneAndAHalfTimesTheFontsScale)
{
    if (!have(kOcrB)) GTEST_SKIP();
    static PageReading reading;
    const std::string text = read_with("samples/ocr-b.fnt", render(kOcrB, 48, kTravel), &reading);
    EXPECT_EQ(text, to_utf8(kTravel));
    ASSERT_FALSE(reading.lines.empty());
    EXPECT_NEAR(reading.lines[0].scale, 1 / 1.5, 0.05);
}

TEST(OcrpagePage, NoiseAndThickerStrokesAtMostOnePerCent)
{
    static PageReading reading;
    for (const Face& f : kFaces) {
        if (!have(f.face)) GTEST_SKIP();
        // A 300 dpi page: 10 point type is 42 pixels to the em.
        // A rate over a page: the travel lines and a paragraph, 348 characters.
        const std::u32string text = kTravel + kParagraph;
        const Bitmap clean = render(f.face, 42, text);
        Bitmap noisy = clean;
        add_noise(&noisy, 0.002);
        EXPECT_LE(cer_of(fold_zero(read_with(f.font, noisy, &reading)), fold_zero(text)), 1.0) << f.font << " noise";
        EXPECT_LE(cer_of(fold_zero(read_with(f.font, thicker(clean), &reading)), fold_zero(text)), 1.0)
            << f.font << " thicker";
    }
}

TEST(OcrpagePage, PagesScannedAskewAtMostOnePerCent)
{
    static PageReading reading;
    for (const Face& f : kFaces) {
        if (!have(f.face)) GTEST_SKIP();
        const std::u32string text = kTravel + kParagraph;
        const Bitmap page = render(f.face, 42, text);
        // A third and a half of a degree, either way.
        for (double slope : {0.006, -0.01}) {
            EXPECT_LE(cer_of(fold_zero(read_with(f.font, sheared(page, slope), &reading)), fold_zero(text)), 1.0)
                << f.font << " " << slope;
            ASSERT_FALSE(reading.layout.lines.empty());
            EXPECT_NEAR(reading.layout.lines.back().slope, slope, 0.002);
        }
    }
}

TEST(OcrpagePage, CharsRestrictTheReading)
{
    if (!have(kOcrB)) GTEST_SKIP();
    static PageReading reading;
    const std::vector<uint8_t> codes = {'<', 'A', 'I', 'M', 'N', 'R'};
    const std::string text = read_with("samples/ocr-b.fnt", render(kOcrB, 32, U"MARIA<<ANNA<O"), &reading, codes);
    ASSERT_EQ(text.size(), 14u);
    EXPECT_EQ(text.substr(0, 12), "MARIA<<ANNA<");
    EXPECT_NE(text[12], 'O');
    EXPECT_EQ(ocr.record_count, 6);
}

TEST(OcrpagePage, LearnedFontReadsAnotherPage)
{
    if (!have(kOcrB)) GTEST_SKIP();
    const std::u32string first =
        U"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<\n"
        U"L898902C36UTO7408122F1204159ZE1842\n"
        U"THE QUICK BROWN FOX JUMPS OVER THE\n"
        U"LAZY DOG 0123456789 <<<<<<<<<<<<<<\n";
    // OCR-B's O and zero differ by a row at the top and the bottom: the
    // learned font tells them apart when each line is read at the scale it
    // was learned at.
    const std::u32string second =
        U"V<GBRSMITH<<JOHN<<<<<<<<<<<<<<<<<<\n"
        U"9923456781GBR6512304M2701017<<<<02\n"
        U"BOX OF FIZZY JAM 42 <<< QUEST 7 XW\n";
    // At 42 pixels the characters nearly fit the frame as they are (Q and J
    // reach below the baseline); at 60 they are learned at the largest scale
    // that fits. Each font reads a page at its
    // own size and at the other.
    for (unsigned learned_at : {42u, 60u}) {
        ocr = OcrEngine{};
        LearnReport report;
        std::string error;
        ASSERT_TRUE(learn_font(render(kOcrB, learned_at, first), first, &report, &error)) << error;
        EXPECT_EQ(report.lines_used, 4);
        EXPECT_TRUE(report.notes.empty());
        EXPECT_EQ(report.references, 37);  // 26 letters, 10 digits and "<"
        EXPECT_NE(ocr_find_reference('<'), kNoRecord);
        EXPECT_GT(report.scale, learned_at == 42 ? 0.9 : 0.6);
        EXPECT_LT(report.scale, learned_at == 42 ? 1.0001 : 0.8);

        FontGeometry geometry;
        ASSERT_TRUE(prepare_loaded_font({}, &geometry, &error)) << error;
        static PageReading reading;
        for (unsigned read_at : {42u, 60u}) {
            read_page(render(kOcrB, read_at, second), geometry, ReadOptions{40}, &reading);
            EXPECT_EQ(reading_text(reading, "?"), to_utf8(second)) << learned_at << " " << read_at;
        }
    }
}

// A line of digits and filler, where the filler (which stands above the
// baseline) outnumbers the digits: its characters are framed on the
// baseline that its digits give, as the other lines' are, so the filler is
// learned where it stands and read on other pages.
TEST(OcrpagePage, LearnedFromALineMostlyOfFillerReadsTheFiller)
{
    if (!have(kOcrB)) GTEST_SKIP();
    const std::u32string first =
        U"THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG\n"
        U"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<\n"
        U"0123456789<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<\n";
    const std::u32string second =
        U"V<GBRSMITH<<JOHN<<<<<<<<<<<<<<<<<<<<<<<<<<<<\n"
        U"9923456781GBR6512304M2701017<<<<<<<<<<<<<<02\n";
    ocr = OcrEngine{};
    LearnReport report;
    std::string error;
    ASSERT_TRUE(learn_font(render(kOcrB, 46, first), first, &report, &error)) << error;
    EXPECT_EQ(report.lines_used, 3);
    FontGeometry geometry;
    ASSERT_TRUE(prepare_loaded_font({}, &geometry, &error)) << error;
    static PageReading reading;
    read_page(render(kOcrB, 46, second), geometry, ReadOptions{40}, &reading);
    EXPECT_EQ(reading_text(reading, "?"), to_utf8(second));
}

// Lines whose character count differs from the truth's are left out and
// named; the others are learned. With as many lines as the truth, lines
// pair in order; otherwise each truth line takes the next page line of its
// count.
TEST(OcrpagePage, LinesOfAnotherCountLeftOutAndNamed)
{
    Bitmap page(120, 80);
    for (uint32_t i = 0; i < 5; ++i) block(page, 10 + i * 16, 30);
    for (uint32_t i = 0; i < 3; ++i) block(page, 10 + i * 16, 70);
    ocr = OcrEngine{};
    LearnReport report;
    std::string error;
    ASSERT_TRUE(learn_font(page, U"ABCDE\nXY\n", &report, &error)) << error;
    EXPECT_EQ(report.lines_used, 1);
    EXPECT_EQ(report.characters, 5);
    EXPECT_EQ(report.references, 5);
    ASSERT_EQ(report.notes.size(), 1u);
    EXPECT_EQ(report.notes[0], "line 2 of the page has 3 characters, the truth's 2: left out");
    EXPECT_EQ(ocr_find_reference('X'), kNoRecord);

    ocr = OcrEngine{};
    ASSERT_TRUE(learn_font(page, U"ABCDE\nQQ\nXYZ\n", &report, &error)) << error;
    EXPECT_EQ(report.lines_used, 2);
    EXPECT_EQ(report.references, 8);
    ASSERT_EQ(report.notes.size(), 1u);
    EXPECT_EQ(report.notes[0], "line 2 of the truth (2 characters) matches no later line of the page: left out");
    EXPECT_NE(ocr_find_reference('Z'), kNoRecord);
    EXPECT_EQ(ocr_find_reference('Q'), kNoRecord);
}

// A learning that fails leaves the font in the engine as it was.
TEST(OcrpagePage, FailedLearningKeepsTheFontInTheEngine)
{
    ocr = OcrEngine{};
    std::string error;
    FontGeometry geometry;
    ASSERT_TRUE(prepare_reading_font(source_path("samples/ocr-b.fnt"), {}, &geometry, &error)) << error;
    const uint16_t records = ocr.record_count;
    Bitmap five(120, 40);
    for (uint32_t i = 0; i < 5; ++i) block(five, 10 + i * 16, 30);
    LearnReport report;
    EXPECT_FALSE(learn_font(five, U"ABC", &report, &error));
    EXPECT_EQ(ocr.record_count, records);
    EXPECT_NE(ocr_find_reference('<'), kNoRecord);
}

TEST(OcrpagePage, LearningRefusals)
{
    ocr = OcrEngine{};
    LearnReport report;
    std::string error;
    // 114 different characters: printable ASCII and twenty of the console's
    // letters, one block each.
    std::u32string truth;
    for (char32_t c = 33; c < 127; ++c) truth += c;
    truth += U"\nÇüéâäàåçêëèïîìÄÅÉæÆô";
    Bitmap page(20 + 94 * 16, 100);
    for (uint32_t i = 0; i < 94; ++i) block(page, 10 + i * 16, 40);
    for (uint32_t i = 0; i < 20; ++i) block(page, 10 + i * 16, 80);
    EXPECT_FALSE(learn_font(page, truth, &report, &error));
    EXPECT_NE(error.find("at most 113"), std::string::npos) << error;
    // 113 are a whole font: the end mark goes in the buffer's last slot.
    truth.pop_back();
    Bitmap full(20 + 94 * 16, 100);
    for (uint32_t i = 0; i < 94; ++i) block(full, 10 + i * 16, 40);
    for (uint32_t i = 0; i < 19; ++i) block(full, 10 + i * 16, 80);
    ASSERT_TRUE(learn_font(full, truth, &report, &error)) << error;
    EXPECT_EQ(report.references, 113);
    EXPECT_EQ(ocr.record_count, 113);
    EXPECT_EQ(ocr.font.last_slot[0], kEndMark);

    // A truth that fits no line: three characters against a line of five.
    Bitmap five(120, 40);
    for (uint32_t i = 0; i < 5; ++i) block(five, 10 + i * 16, 30);
    EXPECT_FALSE(learn_font(five, U"ABC", &report, &error));
    EXPECT_EQ(error, "the true text fits no line of the page");
    EXPECT_FALSE(learn_font(Bitmap(50, 50), U"ABC", &report, &error));
    EXPECT_EQ(error, "the page has no text");
    EXPECT_FALSE(learn_font(five, U"AB\u4E00DE", &report, &error));
    EXPECT_NE(error.find("U+4E00"), std::string::npos);
}

}  // namespace

namespace {

// Ink of every shape and size, read with a real font: a reading for every
// character, a text line for every page line, nothing outside a buffer
// (the sanitizer build runs this too).
TEST(OcrpagePage, RandomInkReadsWithoutHarm)
{
    std::mt19937 random(7);
    static PageReading reading;
    for (int round = 0; round < 12; ++round) {
        Bitmap page(60 + random() % 400, 40 + random() % 200);
        const int blocks = 1 + static_cast<int>(random() % 20);
        for (int b = 0; b < blocks; ++b)
            fill(page, random() % page.width, random() % page.height, 1 + random() % 90, 1 + random() % 70);
        for (uint32_t k = 0; k < page.width * page.height / 30; ++k)
            page.set_ink(random() % page.width, random() % page.height);
        const std::string text = read_with("samples/ocr-b.fnt", page, &reading);
        EXPECT_EQ(reading.chars.size(), reading.layout.chars.size());
        EXPECT_EQ(reading.lines.size(), reading.layout.lines.size());
        EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), reading.layout.lines.size());
    }
}

}  // namespace
