// Pages as they come, read whole: grey and faint ink cut by the page's own
// light, skew measured and undone, a second pass of the page's own cut,
// and ink that gives no text said so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <unistd.h>

#include "ocr/ocr.h"
#include "tests/support/paths.h"
#include "tests/tools/ocrpage/draw.h"
#include "tests/tools/ocrpage/text_pages.h"
#include "text/utf8.h"
#include "tools/fonts/font_face.h"
#include "tools/imageio/binarize.h"
#include "tools/imageio/rotate.h"
#include "tools/ocrpage/layout.h"
#include "tools/ocrpage/mrz_reading.h"
#include "tools/ocrpage/page_pipeline.h"
#include "tools/ocrpage/score.h"
#include "tools/ocrpage/text_output.h"
#include "tools/textpage/text_render.h"

namespace {

const char* const kOcrB = kOcrBFace;

const std::u32string kText =
    U"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<\n"
    U"L898902C36UTO7408122F1204159ZE184226B<<<<<10\n"
    U"INVOICE 2024-117: 3 X WIDGETS AT 12.50 EACH\n"
    U"SHIP 14 CRATES TO DOCK 9 BEFORE 17:30 TODAY\n"
    U"THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG\n";

Bitmap render(const std::u32string& text, unsigned size) { return ocrb_page(text, size); }

Greymap grey_of(const Bitmap& page, uint8_t ink, int radius) { return grey_page(page, ink, 255, radius); }

struct Read {
    std::string text;
    PageNotes notes;
};

Read read_image(const PageImage& image, int threshold = -1)
{
    ocr = OcrEngine{};
    static PageReading reading;
    std::vector<FontUsed> fonts{{source_path("samples/ocr-b.fnt"), {}}};
    PipelineOptions options;
    options.read.reject_above = 40;
    options.threshold = threshold;
    Read r;
    std::string error;
    EXPECT_TRUE(read_page_image_with(image, &fonts, options, &reading, &r.notes, &error)) << error;
    r.text = reading_text(reading, "?");
    return r;
}

Read read_bitmap(const Bitmap& page)
{
    PageImage image;
    image.bilevel = page;
    return read_image(image);
}

double cer(const std::string& text, const std::u32string& truth)
{
    std::u32string read;
    std::string error;
    EXPECT_TRUE(from_utf8(text, &read, &error));
    return score_reading(read, truth, false).cer();
}

}  // namespace

TEST(OcrpagePipeline, FaintAndBlurredInkCutByThePagesOwnLight)
{
    if (access(kOcrB, R_OK) != 0) GTEST_SKIP();
    const Bitmap page = render(kText, 42);
    struct Case {
        uint8_t ink;
        int blur;
    } cases[] = {{0, 0}, {150, 0}, {200, 0}, {220, 0}, {60, 1}, {180, 1}};
    for (const Case& c : cases) {
        PageImage image;
        image.grey_source = true;
        image.grey = grey_of(page, c.ink, c.blur);
        const Read r = read_image(image);
        EXPECT_LE(cer(r.text, kText), 0.5) << int(c.ink) << " blur " << c.blur << "\n" << r.text;
        EXPECT_NE(r.notes.binarization, "threshold");
        EXPECT_FALSE(r.notes.ink_without_text);
    }
    // A forced threshold is still the user's: ink of 200 below 128 is none.
    PageImage faint;
    faint.grey_source = true;
    faint.grey = grey_of(page, 200, 0);
    const Read forced = read_image(faint, 128);
    EXPECT_EQ(forced.text, "");
    EXPECT_EQ(forced.notes.binarization, "threshold");
    EXPECT_EQ(forced.notes.threshold, 128);
}

TEST(OcrpagePipeline, SkewMeasuredAndUndone)
{
    if (access(kOcrB, R_OK) != 0) GTEST_SKIP();
    const Bitmap page = render(kText, 42);
    for (double degrees : {-4.0, -1.25, 0.6, 2.0, 4.0}) {
        const Read r = read_bitmap(rotate_bitmap(page, degrees));
        EXPECT_TRUE(r.notes.skew.found) << degrees;
        EXPECT_NEAR(r.notes.skew.degrees, degrees, 0.1);
        EXPECT_TRUE(r.notes.straightened);
        EXPECT_LE(cer(r.text, kText), 0.5) << degrees << "\n" << r.text;
    }
    const Read level = read_bitmap(page);
    EXPECT_NEAR(level.notes.skew.degrees, 0, 0.1);
    EXPECT_FALSE(level.notes.straightened);
}

TEST(OcrpagePipeline, InkWithoutTextIsSaid)
{
    // Specks only: ink, but nothing the layout takes for text.
    Bitmap specks(600, 400);
    for (uint32_t y = 5; y < 400; y += 10)
        for (uint32_t x = 5; x < 600; x += 10) specks.set_ink(x, y);
    const Read r = read_bitmap(specks);
    EXPECT_EQ(r.text, "");
    EXPECT_TRUE(r.notes.ink_without_text);
    // Faint ink cut where it is none: the grey still holds it.
    if (access(kOcrB, R_OK) == 0) {
        PageImage faint;
        faint.grey_source = true;
        faint.grey = grey_of(render(kText, 42), 200, 0);
        EXPECT_TRUE(read_image(faint, 128).notes.ink_without_text);
    }
    // A blank page is no failure, nor one of paper's grain.
    EXPECT_FALSE(read_bitmap(Bitmap(600, 400)).notes.ink_without_text);
    PageImage grey;
    grey.grey_source = true;
    grey.grey = Greymap(600, 400, 250);
    for (size_t i = 0; i < grey.grey.grey.size(); i += 7) grey.grey.grey[i] = 246;
    EXPECT_FALSE(read_image(grey).notes.ink_without_text);
}

// A scanned page's greys, each with the scan's noise: paper, a hundredth
// of ink and, when `face` is given, a portrait twice that (a face of that
// grey on a ground 42 lighter) as on a passport's page.
Greymap scanned_greys(uint8_t ink, int face)
{
    Greymap page(1000, 1000, 0);
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0, 4);
    for (uint32_t y = 0; y < page.height; ++y)
        for (uint32_t x = 0; x < page.width; ++x) {
            double g = 245;
            if (x < 10) g = ink;
            else if (face > 0 && x < 30) g = face;
            else if (face > 0 && x < 55) g = face + 42;
            page.row(y)[x] = static_cast<uint8_t>(std::clamp(std::lround(g + noise(rng)), 0L, 255L));
        }
    return page;
}

TEST(OcrpagePipeline, MidwayCutKeptOffAPortraitsFlank)
{
    // Pale ink puts the midway cut (about 152) a few greys below a face of
    // 157: there the scan's noise makes specks of the face, and the cut
    // goes below them. A face at the cut itself, half of its pixels either
    // side of it, is a hump of the histogram there: the cut goes down to
    // the rarest grey towards the ink. One well above it is paper; a page
    // without a picture is cut midway.
    struct Case {
        uint8_t ink;
        int face;
        int least, most;
    } cases[] = {
        {62, 157, 140, 150},
        {60, 156, 138, 149},
        {62, 153, 95, 145},
        {62, 175, 150, 155},
        {62, 0, 150, 155},
    };
    for (const Case& c : cases) {
        const int cut = ink_and_paper_cut(grey_stats(scanned_greys(c.ink, c.face)));
        EXPECT_GE(cut, c.least) << int(c.ink) << " " << c.face;
        EXPECT_LE(cut, c.most) << int(c.ink) << " " << c.face;
    }
}

// Type averaged from a raster four times finer: its edges' greys come in
// sixteenths of the range between ink and paper, with nothing between, and
// an edge half covered is the commonest of them. On small print cropped
// close (the greys below are those of 9-point type at 150 dpi with a margin
// of two pixels) that midway level alone is a hump against the empty greys
// beside it. No picture lies there: the cut stays midway.
TEST(OcrpagePipeline, MidwayCutKeptOnGreysOfFewLevels)
{
    const std::pair<uint8_t, uint32_t> greys[] = {
        {0, 13808},  {16, 1839},  {32, 1458},  {48, 1301},  {64, 5737},  {80, 908},
        {96, 1433},  {112, 1096}, {128, 5378}, {143, 1125}, {159, 1569}, {175, 879},
        {191, 6009}, {207, 1603}, {223, 1662}, {239, 1882}, {255, 193405},
    };
    Greymap page(724, 333, 255);
    uint32_t at = 0;
    for (const auto& [grey, count] : greys)
        for (uint32_t n = 0; n < count && at < page.width * page.height; ++n, ++at)
            page.row(at / page.width)[at % page.width] = grey;
    const int cut = ink_and_paper_cut(grey_stats(page));
    EXPECT_GE(cut, 120);
    EXPECT_LE(cut, 136);
}

// A worn copy's gap, two pixels wide, down the middle of every other wide
// letter: two pieces side by side, each read as something, that stand
// closer than the line's pitch allows two characters. Read together they
// are the letter.
TEST(OcrpagePipeline, LettersBrokenInTwoReadWhole)
{
    if (access(kOcrB, R_OK) != 0) GTEST_SKIP();
    const std::u32string text =
        U"SHIP 14 CRATES TO DOCK 9 BEFORE 17:30 TODAY\n"
        U"THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG\n"
        U"HUMAN NUMBER 77 MUNICH HAMBURG WHEN NOW\n";
    Bitmap page = render(text, 42);
    static PageLayout layout;
    layout_page(page, &layout);
    bool skip = false;
    for (const PageChar& c : layout.chars) {
        if (c.box.width() < 20 || (skip = !skip)) continue;
        const int32_t middle = (c.box.x0 + c.box.x1) / 2;
        for (int32_t y = c.box.y0; y < c.box.y1; ++y)
            for (int32_t x = middle - 1; x <= middle; ++x)
                page.row(static_cast<uint32_t>(y))[x >> 3] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
    }
    const Read r = read_bitmap(page);
    EXPECT_EQ(cer(r.text, text), 0) << r.text;
}

// The page's filler cut flatter than the font's: each "<" squeezed to
// `share` of its height about its middle, as another foundry cuts it.
Bitmap flatter_chevrons(const Bitmap& page, const std::u32string& text, double share)
{
    static PageLayout layout;
    layout_page(page, &layout);
    std::vector<std::u32string> lines(1);
    for (char32_t c : text) {
        if (c == U'\n') lines.emplace_back();
        else if (c != U' ') lines.back().push_back(c);
    }
    Bitmap out = page;
    for (size_t l = 0; l < layout.lines.size() && l < lines.size(); ++l) {
        const PageLine& line = layout.lines[l];
        if (line.char_count != lines[l].size()) continue;
        for (uint32_t i = 0; i < line.char_count; ++i) {
            if (lines[l][i] != U'<') continue;
            const PageChar& c = layout.chars[line.first_char + i];
            const Bitmap ink = character_ink(layout, c);
            const double middle = (ink.height - 1) / 2.0;
            for (uint32_t y = 0; y < ink.height; ++y)
                for (uint32_t x = 0; x < ink.width; ++x) {
                    if (!ink.ink(x, y)) continue;
                    const uint32_t px = static_cast<uint32_t>(c.box.x0) + x;
                    out.row(static_cast<uint32_t>(c.box.y0) + y)[px >> 3] &= static_cast<uint8_t>(~(0x80 >> (px & 7)));
                }
            for (uint32_t y = 0; y < ink.height; ++y)
                for (uint32_t x = 0; x < ink.width; ++x) {
                    if (!ink.ink(x, y)) continue;
                    const double squeezed = middle + (y - middle) * share;
                    out.set_ink(static_cast<uint32_t>(c.box.x0) + x,
                                static_cast<uint32_t>(c.box.y0 + std::lround(squeezed)));
                }
        }
    }
    return out;
}

TEST(OcrpagePipeline, SecondPassOfThePagesOwnCut)
{
    if (access(kOcrB, R_OK) != 0) GTEST_SKIP();
    // Travel-document lines, read in their alphabet, where the flat filler
    // has no other character to be. Squeezed to 0.62 of its height, most of
    // the filler is rejected by the font's own chevron.
    const std::u32string mrz = kText.substr(0, kText.find(U"INVOICE"));
    const Bitmap page = render(mrz, 42);
    const Bitmap flat = flatter_chevrons(page, mrz, 0.62);
    PageImage image;
    image.bilevel = flat;
    ocr = OcrEngine{};
    static PageReading reading;
    std::vector<FontUsed> fonts{{source_path("samples/ocr-b.fnt"), {}}};
    PipelineOptions options;
    options.read.reject_above = 40;
    options.second_pass = false;
    options.codes = mrz_codes();
    PageNotes notes;
    std::string error;
    ASSERT_TRUE(read_page_image_with(image, &fonts, options, &reading, &notes, &error)) << error;
    const double first_only = cer(reading_text(reading, "?"), mrz);
    options.second_pass = true;
    ASSERT_TRUE(read_page_image_with(image, &fonts, options, &reading, &notes, &error)) << error;
    const Read both{reading_text(reading, "?"), notes};
    ASSERT_EQ(both.notes.second_pass.size(), 1u);
    EXPECT_TRUE(both.notes.second_pass[0].taken);
    EXPECT_LT(cer(both.text, mrz), first_only) << both.text;
    EXPECT_LE(cer(both.text, mrz), 0.5) << both.text;

    // A page in the font's own cut keeps its first reading.
    const Read clean = read_bitmap(page);
    ASSERT_EQ(clean.notes.second_pass.size(), 1u);
    EXPECT_EQ(clean.notes.second_pass[0].changed, 0u);
    EXPECT_EQ(cer(clean.text, mrz), 0);
}

TEST(OcrpagePipeline, FlatFillersReadAsAnotherMarkThroughout)
{
    if (access(kOcrB, R_OK) != 0) GTEST_SKIP();
    // Codes with fillers among their characters, no line shaped as a
    // zone's. Squeezed this flat, the search takes nearly every filler for
    // one mark of another drawing ("=" or "-"), never for "<".
    const std::u32string codes =
        U"AB13O<70O1S48M<K0E9M19OO\n"
        U"SCSZ3S<251O<5GH7<5COBZ5BU1\n"
        U"545RB<19Z16<8SE4XH01F<K7M8<0555I4Z9\n"
        U"561EBX<0785L6OC<527OQ<8FU55N0S4K\n"
        U"3S8<4J551SN81<G76124S<S0E1071T8R<O093K\n"
        U"1AG5<8MY4JP<00PI02M<BY82<51G1S18\n";
    const struct {
        unsigned size;
        double share;
    } cases[] = {{36, 0.60}, {42, 0.55}, {42, 0.60}, {44, 0.55}, {48, 0.60}};
    for (const auto& c : cases) {
        const Read r = read_bitmap(flatter_chevrons(render(codes, c.size), codes, c.share));
        ASSERT_EQ(r.notes.second_pass.size(), 1u);
        EXPECT_TRUE(r.notes.second_pass[0].taken) << c.size << " " << c.share;
        EXPECT_EQ(cer(r.text, codes), 0) << c.size << " " << c.share << "\n" << r.text;
    }
}

TEST(OcrpagePipeline, PhotographedCardOnADarkTable)
{
    if (access(kOcrB, R_OK) != 0) GTEST_SKIP();
    // The card: the text on paper of 230, a little grain; around it a
    // table of 90 whose edge is ragged, as a photograph shows it.
    const Bitmap card = render(kText, 32);
    const uint32_t margin = 120;
    PageImage image;
    image.grey_source = true;
    image.grey = Greymap(card.width + 2 * margin, card.height + 2 * margin, 90);
    std::mt19937 random(3);
    for (uint32_t y = 0; y < card.height; ++y)
        for (uint32_t x = 0; x < card.width; ++x)
            image.grey.row(y + margin)[x + margin] = card.ink(x, y) ? 40 : static_cast<uint8_t>(222 + random() % 16);
    for (uint32_t y = margin - 6; y < margin + card.height + 6; ++y)
        for (uint32_t x = margin - 6; x < margin + card.width + 6; ++x)
            if ((x < margin || y < margin || x >= margin + card.width || y >= margin + card.height) && random() % 3 == 0)
                image.grey.row(y)[x] = 150;
    const Read r = read_image(image);
    EXPECT_TRUE(r.notes.surround_cleared);
    EXPECT_LE(cer(r.text, kText), 0.5) << r.text;
    // A scan with white margins has no surround.
    PageImage scan;
    scan.grey_source = true;
    scan.grey = grey_of(card, 40, 0);
    EXPECT_FALSE(read_image(scan).notes.surround_cleared);
}

// A flat filler measures nearer the font's "=" than its "<" in the full
// alphabet, but its ink is one piece and "=" is two: it reads as "<".
TEST(OcrpagePipeline, OnePieceOfInkIsNoEqualsSign)
{
    if (access(kOcrB, R_OK) != 0) GTEST_SKIP();
    const std::u32string mrz = kText.substr(0, kText.find(U"INVOICE"));
    for (double share : {0.62, 0.66, 0.7}) {
        const Read r = read_bitmap(flatter_chevrons(render(mrz, 42), mrz, share));
        EXPECT_EQ(r.text.find('='), std::string::npos) << share << "\n" << r.text;
    }
    // An "=" of two bars stays one.
    const std::u32string sums = U"A=B<C=D\n";
    EXPECT_EQ(read_bitmap(render(sums, 42)).text, "A=B<C=D\n");
}

// Travel-document lines of many digits, which in OCR-B stand taller than
// its capitals: read at the scale of the font's digits, not framed as
// capitals (8 read as B, 5 as S).
TEST(OcrpagePipeline, LinesOfDigitsReadAtTheDigitsScale)
{
    if (access(kOcrB, R_OK) != 0) GTEST_SKIP();
    const std::u32string text =
        U"P<NLDHERNANDEZ<GARCIA<<ZOE<<<<<<<<<<<<<<<<<<\n"
        U"DXJIW6<<<7GRC5506080F2608282KC7VD72B<<<<<<38\n"
        U"FUFRS18<<0SWE7804089F3503063MKKH957GY<<<<<68\n"
        U"081NWTR<<8GRC4403104<3011135<<<<<<<<<<<<<<<0\n";
    for (unsigned size : {40u, 46u, 54u}) {
        const Read r = read_bitmap(render(text, size));
        EXPECT_EQ(cer(r.text, text), 0) << size << "\n" << r.text;
    }
}

// Each kind of grey page cut its own way: even light at Otsu's threshold,
// soft strokes midway between ink and paper, light falling off across the
// page by its local light.
TEST(OcrpagePipeline, TheCutEachKindOfGreyPageTakes)
{
    if (access(kOcrB, R_OK) != 0) GTEST_SKIP();
    const Bitmap page = render(kText, 42);
    PageImage plain;
    plain.grey_source = true;
    plain.grey = grey_of(page, 40, 0);
    PageImage soft = plain;
    soft.grey = grey_of(page, 60, 2);
    PageImage uneven = plain;
    for (uint32_t y = 0; y < uneven.grey.height; ++y)
        for (uint32_t x = 0; x < uneven.grey.width; ++x) {
            const double light = 1.0 - 0.5 * x / (uneven.grey.width - 1);
            uneven.grey.row(y)[x] = static_cast<uint8_t>(std::lround(uneven.grey.row(y)[x] * light));
        }
    const struct {
        const PageImage* image;
        const char* cut;
    } cases[] = {{&plain, "otsu"}, {&soft, "ink_and_paper"}, {&uneven, "sauvola"}};
    for (const auto& c : cases) {
        const Read r = read_image(*c.image);
        EXPECT_EQ(r.notes.binarization, c.cut);
        EXPECT_LE(cer(r.text, kText), 0.5) << c.cut << "\n" << r.text;
    }
}


// A soft page with a portrait beside its text whose grey, speckled as a
// scan's is, lies midway between the ink and the paper: cut there it would
// break into specks and rims along the text's lines. The cut goes below
// the portrait's grey, and the text reads as without it.
TEST(OcrpagePipeline, APortraitOfTheMiddleGreyStaysPaper)
{
    if (access(kOcrB, R_OK) != 0) GTEST_SKIP();
    const Greymap text = grey_of(render(kText, 42), 60, 2);
    const uint32_t beside = text.height;
    PageImage image;
    image.grey_source = true;
    image.grey = Greymap(text.width + beside, text.height);
    for (uint32_t y = 0; y < text.height; ++y) std::copy_n(text.row(y), text.width, image.grey.row(y) + beside);
    // The portrait's grey where the page without it is cut.
    const Read plain = read_image(image);
    ASSERT_EQ(plain.notes.binarization, "ink_and_paper");
    const int middle = plain.notes.threshold;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> grain(-8, 8);
    const double r = beside * 0.3, c = beside / 2.0;
    for (uint32_t y = 0; y < text.height; ++y)
        for (uint32_t x = 0; x < beside; ++x)
            if (std::hypot(x - c, y - c) < r) image.grey.row(y)[x] = static_cast<uint8_t>(middle + grain(random));
    const Read read = read_image(image);
    EXPECT_EQ(read.notes.binarization, "ink_and_paper");
    EXPECT_LT(read.notes.threshold, middle - 8);
    EXPECT_LE(cer(read.text, kText), 0.5) << read.text;
}

// Where the filler is cut flatter than the font's and stands on the page
// in numbers, the heights of its many instances, which do not follow the
// font's, are left out of the fit that tells "0" from "O".
TEST(OcrpagePipeline, TwinsOnAPageOfFlatterFillers)
{
    if (access(kOcrB, R_OK) != 0) GTEST_SKIP();
    const std::u32string zone =
        U"P<NOROOLSEN<<ODD<OLAV<<<<<<<<<<<<<<<<<<<<<<\n"
        U"O0O0O12X<<0NOR8001012M3010109<<<<<<<<<<<<00\n"
        U"ODONNELL<ODONNELL<<BODIL<OSKAR<<<<<<<<<<<<<\n"
        U"5010291F3310229IND<<<<<<<<<<<1<<<<<<<<<<<<<\n";
    // Scanned: set at four times the size and averaged down; some bolder.
    const struct { unsigned size; double share; bool bold; } pages[] = {
        {36, 0.62, false}, {42, 0.62, false}, {55, 0.62, false}, {55, 0.62, true}, {55, 0.7, false}, {42, 0.7, true}};
    for (const auto& [size, share, bold] : pages) {
        PageImage image;
        image.grey_source = true;
        const Bitmap fine = flatter_chevrons(render(zone, 4 * size), zone, share);
        image.grey = reduced(grey_page(bold ? thicker(thicker(fine)) : fine, 30, 240), 4);
        const Read r = read_image(image);
        std::string o_and_0, want;
        for (char c : r.text)
            if (c == 'O' || c == '0' || c == '\n') o_and_0 += c;
        for (char32_t c : zone)
            if (c == U'O' || c == U'0' || c == U'\n') want += static_cast<char>(c);
        EXPECT_EQ(o_and_0, want) << size << " " << share << " " << bold << "\n" << r.text;
    }
}

namespace {

// Ink (grey 0) on white blurred as a lens blurs it: Gaussian, `sigma`
// pixels, one direction after the other.
Greymap gaussian_blurred(const Bitmap& page, double sigma)
{
    const int reach = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> weights;
    for (int d = -reach; d <= reach; ++d) weights.push_back(std::exp(-d * d / (2 * sigma * sigma)));
    const int w = static_cast<int>(page.width), h = static_cast<int>(page.height);
    std::vector<double> across(page.width * page.height), down(across.size());
    const auto pass = [&](const auto& at, std::vector<double>* out, bool rows) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                double sum = 0, total = 0;
                for (int d = -reach; d <= reach; ++d) {
                    const int xx = rows ? x + d : x, yy = rows ? y : y + d;
                    if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
                    sum += weights[static_cast<size_t>(d + reach)] * at(xx, yy);
                    total += weights[static_cast<size_t>(d + reach)];
                }
                (*out)[static_cast<size_t>(y * w + x)] = sum / total;
            }
    };
    pass([&](int x, int y) { return page.ink(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) ? 0.0 : 255.0; },
         &across, true);
    pass([&](int x, int y) { return across[static_cast<size_t>(y * w + x)]; }, &down, false);
    Greymap grey(page.width, page.height);
    for (size_t i = 0; i < down.size(); ++i) grey.grey[i] = static_cast<uint8_t>(std::lround(down[i]));
    return grey;
}

}  // namespace

// A page blurred past its strokes' width: their centres pale to little more
// than half the ink, and a cut midway between them and the paper fills the
// openings of "S", "8" and "O" until they read as "$", "&" and "D". Cut
// midway between the paper and the ink where the blur paled it least, the
// strokes keep their width, and the "$" and "&" printed stay what they are.
TEST(OcrpagePipeline, HeavyBlurCutWhereItsStrokesKeepTheirWidth)
{
    if (access(kOcrB, R_OK) != 0) GTEST_SKIP();
    const std::u32string text =
        U"REF D96RDO 1F7N-SCSSP 06NOV26 SEAT 38E\n"
        U"REF IF5E14 I59I-B5O8K 08DEC26 GATE S8\n"
        U"FLIGHT TT5216 SOS 88 OSLO 5S8O BOSS\n"
        U"PAID $1250 & $38 TO R&D OF S&S\n";
    const Bitmap page = render(text, 42);
    for (double sigma : {2.0, 2.5, 2.8}) {
        PageImage image;
        image.grey_source = true;
        image.grey = gaussian_blurred(page, sigma);
        const Read r = read_image(image);
        EXPECT_LE(cer(r.text, text), 0.5) << sigma << "\n" << r.text;
    }
}

// Small print blurred by a sigma as wide as its strokes (a 150 dpi scan a
// pixel and a half out of focus): the gaps of "S", "O" and "G" fill with a
// grey as dark as a thin stroke's, and no cut opens them again. The page's
// blur, measured at its edges and undone, gives its gaps back.
TEST(OcrpagePipeline, SmallPrintBlurredAsWideAsItsStrokesReadOnceItsBlurIsUndone)
{
    if (access(kOcrB, R_OK) != 0) GTEST_SKIP();
    const std::u32string text =
        U"FLIGHT RO9255 SEAT 13E GATE D46\n"
        U"I<UTOSIMONSSON<<SOFIA<ODILE<<<<\n"
        U"REF SI55I5 7805-B159B 04AUG27\n"
        U"S2BZB9X<010S<1LJ99<3OI84S4S\n";
    const struct {
        unsigned size;
        double sigma;
    } cases[] = {{24, 1.8}, {30, 2.3}, {36, 2.8}};
    for (const auto& c : cases) {
        PageImage image;
        image.grey_source = true;
        image.grey = gaussian_blurred(render(text, c.size), c.sigma);
        const Read r = read_image(image);
        EXPECT_TRUE(r.notes.deblurred) << c.size << " " << c.sigma;
        EXPECT_LE(cer(r.text, text), 0.5) << c.size << " " << c.sigma << "\n" << r.text;
    }
}

// A zone line blurred by three pixels and cut where its filler comes out
// nearly as tall as its letters, and outnumbering them: the layout's
// baseline falls on the filler's bottoms, above the letters', and every
// letter framed too low reads as a small letter ("IcIRLnooScc"), whose
// references then tell a scale and baseline of their own. Read again on
// its full-height characters' bottoms, the line reads as printed.
TEST(OcrpagePipeline, AZoneLineWhoseFillerCarriesItsBaselineIsReadOnItsLetters)
{
    if (access(kOcrB, R_OK) != 0) GTEST_SKIP();
    const std::u32string text =
        U"FLIGHT WS1959 SEAT 28C GATE C45\n"
        U"I<IRLBOOS<<IBRAHIM<<<<<<<<<<<<<<<<<<\n"
        U"BIY7K4I532BIH7003044F260529275OSG118\n";
    PageImage image;
    image.grey_source = true;
    image.grey = gaussian_blurred(render(text, 46), 3.0);
    const Read r = read_image(image, 140);
    const size_t from = r.text.find('\n') + 1;
    EXPECT_EQ(r.text.substr(from, r.text.find('\n', from) - from), "I<IRLBOOS<<IBRAHIM<<<<<<<<<<<<<<<<<<") << r.text;
}
