// Twins that differ only at their foot ("O" and the "Q" whose tail hangs
// under the baseline) told apart by their depth under it.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "ocr/ocr.h"
#include "tests/support/paths.h"
#include "tests/tools/ocrpage/prepared_font.h"
#include "tests/tools/ocrpage/read_whole.h"
#include "tests/tools/ocrpage/text_pages.h"
#include "tools/fonts/font_face.h"
#include "tools/imageio/page_image.h"
#include "tools/ocrpage/page_pipeline.h"
#include "tools/ocrpage/text_output.h"
#include "tools/ocrpage/twin_depth.h"
#include "tools/textpage/text_render.h"

namespace {

const char* const kDejaVuMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// `text` at `points` and `dpi`, set at four times that resolution and
// reduced as a scanner reduces it, dark grey on light paper.
PageImage scanned_print(const std::u32string& text, double points, unsigned dpi)
{
    const Bitmap page = set_four_times(kDejaVuMono, text, points, dpi);
    PageImage image;
    image.grey_source = true;
    image.grey = reduced(grey_page(page, 50, 235), 4);
    return image;
}

std::string read_whole(const PageImage& image, PageReading* reading)
{
    return read_whole(image, source_path("samples/dejavu-sans-mono.fnt"), reading);
}

}  // namespace

TEST(OcrpageFootTwins, OAndQOfASansMonoDifferAtTheFootOnly)
{
    prepared_font("samples/dejavu-sans-mono.fnt");
    const ReferenceRecord& oh = ocr_record(ocr_find_reference('O'));
    const ReferenceRecord& queue = ocr_record(ocr_find_reference('Q'));
    EXPECT_TRUE(foot_twins(oh, queue));
    EXPECT_TRUE(foot_twins(queue, oh));
    // The digit stands taller at the top: its height tells it.
    EXPECT_FALSE(foot_twins(oh, ocr_record(ocr_find_reference('0'))));
}

TEST(OcrpageFootTwins, DepthUnderTheBaselineDecides)
{
    const FontGeometry geometry = prepared_font("samples/dejavu-sans-mono.fnt");
    static TwinTable table;
    forget_twins(&table);
    const uint16_t oh = ocr_find_reference('O'), queue = ocr_find_reference('Q');
    // Print at 0.8 of the font's size, the scan a row deeper than that.
    const DepthFit fit{0.8, 1};
    const double oh_depth = fit.predict(ocr_record(oh), geometry.baseline_row);
    const double queue_depth = fit.predict(ocr_record(queue), geometry.baseline_row);
    ASSERT_GT(queue_depth, oh_depth + 2);
    EXPECT_EQ(twin_by_depth(&table, oh, queue_depth, fit, geometry.baseline_row), queue);
    EXPECT_EQ(twin_by_depth(&table, queue, oh_depth, fit, geometry.baseline_row), oh);
    EXPECT_EQ(twin_by_depth(&table, oh, oh_depth + 0.5, fit, geometry.baseline_row), oh);
    // Halfway, or without a fit, the search's own choice stands.
    const double between = (oh_depth + queue_depth) / 2;
    EXPECT_EQ(twin_by_depth(&table, oh, between, fit, geometry.baseline_row), oh);
    EXPECT_EQ(twin_by_depth(&table, queue, between, fit, geometry.baseline_row), queue);
    EXPECT_EQ(twin_by_depth(&table, oh, queue_depth, DepthFit{}, geometry.baseline_row), oh);
}

// The printed fields of identity cards, 6.5 to 8 points, scanned at 200
// and 300 dpi: a round capital overshoots its line's flat ones at top and
// foot, and by its height alone an "O" passed for a "Q".
TEST(OcrpageFootTwins, CardFieldsKeepTheirOsAndQs)
{
    if (access(kDejaVuMono, R_OK) != 0) GTEST_SKIP();
    const std::u32string text =
        U"Nationality: SOLOMON ISLANDS\n"
        U"Given names: ODILE QUENTIN OTTO\n"
        U"Surname: BOQUETE O'DONNELL\n"
        U"Born: 08 NOV 1964  Sex: M\n"
        U"Code BOL  QATAR  MOROCCO\n";
    struct Case {
        double points;
        unsigned dpi;
    };
    static PageReading reading;
    for (const Case& c : {Case{8, 300}, Case{7.5, 300}, Case{6.5, 300}, Case{8, 200}, Case{7.5, 200}, Case{6.5, 200}}) {
        ocr = OcrEngine{};
        EXPECT_EQ(read_whole(scanned_print(text, c.points, c.dpi), &reading), ascii_of(text))
            << c.points << " pt at " << c.dpi << " dpi";
    }
}
