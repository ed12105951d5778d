// Small print enlarged from the grey page: strokes keep their width where
// the page's cut rounded it, strokes thinner than a pixel keep their line,
// and a neighbour's ink stays out.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "ocr/ocr.h"
#include "tests/support/paths.h"
#include "tests/tools/ocrpage/read_whole.h"
#include "tests/tools/ocrpage/text_pages.h"
#include "tools/fontbuild/font_builder.h"
#include "tools/fonts/character_set.h"
#include "tools/fonts/font_face.h"
#include "tools/fonts/font_output.h"
#include "tools/imageio/page_image.h"
#include "tools/ocrpage/grey_frame.h"
#include "tools/ocrpage/page_pipeline.h"
#include "tools/ocrpage/page_reading.h"
#include "tools/ocrpage/reading_font.h"
#include "tools/ocrpage/scale.h"
#include "tools/ocrpage/text_output.h"
#include "tools/textpage/text_render.h"

namespace {

const char* const kDejaVuMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const char* const kNimbusMono = "/usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Regular.otf";

// A grey of `rows` strings, one character a pixel: '#' ink (0), '+' three
// quarters ink (64), 'o' half (128), '-' a quarter (191), '.' paper.
Greymap grey_of(const std::vector<std::string>& rows)
{
    Greymap g(static_cast<uint32_t>(rows[0].size()), static_cast<uint32_t>(rows.size()));
    for (uint32_t y = 0; y < g.height; ++y)
        for (uint32_t x = 0; x < g.width; ++x) {
            const char c = rows[y][x];
            g.row(y)[x] = c == '#' ? 0 : c == '+' ? 64 : c == 'o' ? 128 : c == '-' ? 191 : 255;
        }
    return g;
}

// The ink of the grey's box cut below `threshold`, box-sized.
Bitmap mask_of(const Greymap& g, const Box& box, uint8_t threshold)
{
    Bitmap m(static_cast<uint32_t>(box.width()), static_cast<uint32_t>(box.height()));
    for (int32_t y = box.y0; y < box.y1; ++y)
        for (int32_t x = box.x0; x < box.x1; ++x)
            if (g.at(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) < threshold)
                m.set_ink(static_cast<uint32_t>(x - box.x0), static_cast<uint32_t>(y - box.y0));
    return m;
}

// The runs of ink along row y.
int runs_in_row(const Bitmap& b, uint32_t y)
{
    int runs = 0;
    for (uint32_t x = 0; x < b.width; ++x) runs += b.ink(x, y) && (x == 0 || !b.ink(x - 1, y));
    return runs;
}

// Three stems a pixel apart, the gaps a quarter grey: an "m" of small
// print, whose fat cut closes the gaps.
const std::vector<std::string> kStems = {
    "...........",
    ".##-##-##..",
    ".##-##-##..",
    ".##-##-##..",
    ".##-##-##..",
    ".##-##-##..",
    ".##-##-##..",
    "...........",
};

}  // namespace

TEST(OcrpageGreyFrame, GapsThatTheCutClosedStayOpen)
{
    const Greymap g = grey_of(kStems);
    const Box box{1, 1, 9, 7};
    const Bitmap fat = mask_of(g, box, 200);
    ASSERT_EQ(runs_in_row(resample(fat, 1.35), 3), 1);  // the fault: one blot
    double offset = 0;
    const Bitmap enlarged = enlarged_from_grey(g, box, fat, 1.35, false, &offset);
    ASSERT_GT(enlarged.height, 0u);
    for (uint32_t y = 0; y < enlarged.height; ++y) EXPECT_EQ(runs_in_row(enlarged, y), 3) << y;
    // Six rows of ink, ending on the box's last row: about eight enlarged.
    EXPECT_NEAR(enlarged.height, 6 * 1.35, 1.0);
    EXPECT_NEAR(offset, 0, 1.0);
}

TEST(OcrpageGreyFrame, StrokesThinnerThanAPixelKeepTheirLine)
{
    // A bar of ink over a stem of two half-grey columns: a stroke of a
    // pixel straddling two, never as dark as the bar.
    const Greymap g = grey_of({
        "..........",
        ".#######..",
        "...oo.....",
        "...oo.....",
        "...oo.....",
        "...oo.....",
        "...oo.....",
        "..........",
    });
    const Box box{1, 1, 8, 7};
    const Bitmap mask = mask_of(g, box, 200);
    double offset = 0;
    GreyInk ink;
    const Bitmap midway = enlarged_from_grey(g, box, mask, 1.5, false, &offset, &ink);
    EXPECT_TRUE(thin_strokes(ink));
    const Bitmap thin = enlarged_from_grey(g, box, mask, 1.5, true, &offset);
    ASSERT_GT(thin.height, midway.height);  // midway the stem is lost
    for (uint32_t y = 0; y < thin.height; ++y) EXPECT_GE(runs_in_row(thin, y), 1) << y;
    // Strokes as dark as the ink are not thin.
    GreyInk dark;
    enlarged_from_grey(grey_of(kStems), Box{1, 1, 9, 7}, mask_of(grey_of(kStems), Box{1, 1, 9, 7}, 128), 1.35, false,
                       &offset, &dark);
    EXPECT_FALSE(thin_strokes(dark));
}

TEST(OcrpageGreyFrame, ANeighboursInkStaysOut)
{
    // The character's stem, and two pixels off it another's, inside its
    // box as a neighbour's serif can be; at the page's edge, where the rim
    // around the box lies off the page.
    const Greymap g = grey_of({
        "##..#",
        "##..#",
        "##..#",
        "##..#",
        "##..#",
    });
    const Box box{0, 0, 5, 5};
    Bitmap mask(5, 5);
    for (uint32_t y = 0; y < 5; ++y) mask.set_ink(0, y), mask.set_ink(1, y);
    double offset = 0;
    const Bitmap enlarged = enlarged_from_grey(g, box, mask, 2, false, &offset);
    ASSERT_GT(enlarged.height, 0u);
    EXPECT_NEAR(enlarged.width, 4, 1);
    for (uint32_t y = 0; y < enlarged.height; ++y) EXPECT_EQ(runs_in_row(enlarged, y), 1) << y;
    // Too large to enlarge here, or no ink: nothing.
    EXPECT_EQ(enlarged_from_grey(g, box, mask, kMostGreySide, false, &offset).width, 0u);
    EXPECT_EQ(enlarged_from_grey(g, box, Bitmap(5, 5), 2, false, &offset).width, 0u);
}

namespace {

// 10 points (or `points`) at 150 dpi (or `dpi`), set at four times that
// resolution and reduced as a scanner reduces it.

PageImage small_print(const char* face_path, const std::u32string& text, double points = 10, int32_t margin = 80,
                      unsigned dpi = 150)
{
    const Bitmap page = set_four_times(face_path, text, points, dpi, margin);
    PageImage image;
    image.grey_source = true;
    image.grey = reduced(grey_page(page, 0), 4);
    return image;
}

}  // namespace

// At this size the cuts that read best join the stems of an "m" where its
// gaps fall on a pixel's edge: framed from the cut it read as an "a".
TEST(OcrpageGreyFrame, SmallSansMonoReadFromItsGrey)
{
    if (access(kDejaVuMono, R_OK) != 0) GTEST_SKIP();
    const std::u32string text =
        U"to with copy September account please; invoice the cent item\n"
        U"returned tax On Oslo Ottawa order number pending meeting 7374\n";
    ocr = OcrEngine{};
    static PageReading reading;
    EXPECT_EQ(read_whole(small_print(kDejaVuMono, text), source_path("samples/dejavu-sans-mono.fnt"), &reading),
              ascii_of(text));
    EXPECT_FALSE(reading.layout.grey.thin_strokes);
}

// A line's scale as its references tell it, measured on the cut's boxes,
// which the light rows of the edges stand a row or two taller than the
// grey's frames: read at that scale the frames came out small, and an "h"
// read as an "n".
TEST(OcrpageGreyFrame, SmallPrintsScaleToldByItsFrames)
{
    if (access(kDejaVuMono, R_OK) != 0) GTEST_SKIP();
    const std::u32string text = U"quarter Boston Friday shipment. note customer net charges\n";
    ocr = OcrEngine{};
    static PageReading reading;
    EXPECT_EQ(read_whole(small_print(kDejaVuMono, text), source_path("samples/dejavu-sans-mono.fnt"), &reading),
              ascii_of(text));
}

// At 9 points the cut keeps a pixel or two of some dots of the "i", which
// the layout leaves out as specks: the stem alone read as a "z". Cropped
// this close, the page's greys also tell of a picture at the midway cut
// that is not there (see OcrpagePipeline.MidwayCutKeptOnGreysOfFewLevels).
TEST(OcrpageGreyFrame, SmallPrintsDotsKept)
{
    if (access(kDejaVuMono, R_OK) != 0) GTEST_SKIP();
    const std::u32string text =
        U"tax statement office final Monday office By the, total of credit\n"
        U"statement for 9957 number June price terms; Ottawa confirm\n"
        U"London Transfer, branch from within within Zurich office for,\n"
        U"389.51 credit balance received March Ottawa debit rate: branch\n"
        U"to Our customer figures debit draft report April credit (office)\n"
        U"due from request Zurich 5894 bank Lisbon 9522. reference review,\n"
        U"June in charges April, account quantity by reference Net, 5089\n"
        U"received June please balance amount; September Monday reference,\n"
        U"Delivery invoice in invoice Delivery delivery report; by after\n"
        U"pending note. June Confirm draft payment branch received meeting\n"
        U"April (debit) Your rate your confirm account; From draft price\n"
        U"at (copy). item 9960; Pending branch from Ottawa to net figures\n"
        U"September meeting Credit September to on total discount. amount\n"
        U"cent gross March Boston invoice The Our. office 4992 report\n";
    ocr = OcrEngine{};
    static PageReading reading;
    // Each margin sets the type at another phase of the page's pixels.
    for (int margin = 8; margin < 12; ++margin)
        EXPECT_EQ(read_whole(small_print(kDejaVuMono, text, 9, margin), source_path("samples/dejavu-sans-mono.fnt"),
                             &reading),
                  ascii_of(text))
            << margin;
}

// A font built from a Courier-like face as fontbuild builds it, written
// where the pipeline can read it; "" when the face cannot be built.
std::string thin_mono_font()
{
    ocr = OcrEngine{};
    std::string error;
    BuildRequest request;
    request.font_path = kNimbusMono;
    EXPECT_TRUE(parse_character_set(kPrintableAscii, &request.characters, &error)) << error;
    BuildResult built;
    if (!build_font(request, &built, &error)) return ADD_FAILURE() << error, "";
    const std::string font = ::testing::TempDir() + "grey_frame_nimbus_" + std::to_string(getpid()) + ".fnt";
    if (!write_font_file(font, &error)) return ADD_FAILURE() << error, "";
    return font;
}

// A Courier-like face at this size draws strokes thinner than a pixel:
// framed from the cut a "q" read as a "g", and cut midway from the grey
// the strokes fall apart. The generous cut that holds such strokes stands
// a round "8" a row taller than the flat letters around it, as tall as the
// font's "$" would stand; measured on the grey as it is framed, it keeps a
// digit's height.
TEST(OcrpageGreyFrame, SmallThinMonoReadFromItsGrey)
{
    if (access(kNimbusMono, R_OK) != 0) GTEST_SKIP();
    const std::u32string texts[] = {
        U"supplier: to of quarter days within March Date shipment quantity\n"
        U"gross, from note bank 629.92 the note quantity approved the by\n",
        U"September Discount total Oslo final Lisbon Ottawa 8831, cent\n"
        U"order (meeting) On days 4883 of. September account discount 7859\n",
    };
    const std::string font = thin_mono_font();
    ASSERT_FALSE(font.empty());
    static PageReading reading;
    for (const std::u32string& text : texts) {
        EXPECT_EQ(read_whole(small_print(kNimbusMono, text), font, &reading), ascii_of(text));
        EXPECT_TRUE(reading.layout.grey.thin_strokes);
    }
    std::remove(font.c_str());
}

// A form in the Courier-like face at 200 dpi: a rule of dashes under its
// heading, which the font's thin "~" holds a pixel's bar inside of, and a
// signature's line of underscores ending a few rows under the baseline,
// which outnumber the letters' round bottoms there. Read as tildes and on
// the underscores' row, the rule and the whole line came out as marks.
TEST(OcrpageGreyFrame, AFormsRuleAndSignatureLine)
{
    if (access(kNimbusMono, R_OK) != 0) GTEST_SKIP();
    const std::u32string text =
        U"NORDIC FASTENERS AB                 INVOICE\n"
        U"Invoice no. 2025-0417   Date 2025-06-17\n"
        U"Item  Code      Description       Qty\n"
        U"-------------------------------------------\n"
        U"1     7E93S5TP  Washer M12x51     45\n"
        U"2     K22LL9Q3  Nut M8 zinc       12\n"
        U"Date        2024-02-28    Signature ____________\n";
    const std::string font = thin_mono_font();
    ASSERT_FALSE(font.empty());
    static PageReading reading;
    EXPECT_EQ(read_whole(small_print(kNimbusMono, text, 10, 8, 200), font, &reading), ascii_of(text));
    std::remove(font.c_str());
}
