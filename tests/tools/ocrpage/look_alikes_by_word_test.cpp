// A letter and a digit of one size whose frame lies about as near both,
// decided by the word they stand in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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
#include "tools/ocrpage/look_alikes.h"
#include "tools/ocrpage/page_pipeline.h"
#include "tools/ocrpage/page_reading.h"
#include "tools/ocrpage/reading_font.h"
#include "tools/ocrpage/text_output.h"
#include "tools/textpage/text_render.h"

namespace {

const char* const kDejaVuMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

void prepare(FontGeometry* geometry)
{
    ocr = OcrEngine{};
    std::string error;
    ASSERT_TRUE(prepare_reading_font(source_path("samples/dejavu-sans-mono.fnt"), {}, geometry, &error)) << error;
}

}  // namespace

TEST(OcrpageLookAlikesByWord, OnlyAFrameNearBothIsLeftOpen)
{
    FontGeometry geometry;
    prepare(&geometry);
    static LookAlikeTable table;
    forget_look_alikes(&table);
    const uint16_t ess = ocr_find_reference('S'), five = ocr_find_reference('5');
    // The top rows of an "S" over the rest of a "5": eleven rows make a
    // frame about as near both, four one clearly nearer the "5".
    const SampleFrame s = frame_of('S'), f = frame_of('5');
    const auto joined = [&](int top) {
        SampleFrame out;
        for (int y = 0; y < kFrameSide; ++y) out.rows[y] = y < top ? s.rows[y] : f.rows[y];
        return out;
    };
    EXPECT_EQ(look_alike_pixels_leave_open(&table, ess, joined(11)), five);
    EXPECT_EQ(look_alike_pixels_leave_open(&table, five, joined(11)), ess);
    EXPECT_EQ(look_alike_pixels_leave_open(&table, ess, joined(4)), kNoRecord);
    EXPECT_EQ(look_alike_pixels_leave_open(&table, ess, s), kNoRecord);
    // "8" has "B" of the other kind, "A" none at all.
    EXPECT_EQ(look_alike_pixels_leave_open(&table, ocr_find_reference('A'), frame_of('A')), kNoRecord);
}

// Printed fields at 200 dpi, reduced as a scanner reduces them: at 9 points
// the frame of the "S" of "ISRAEL" lies as near the "5", and the name's
// letters make it an "S"; the dates' digits stay digits.
TEST(OcrpageLookAlikesByWord, TheWordDecidesWhatThePixelsLeaveOpen)
{
    if (access(kDejaVuMono, R_OK) != 0) GTEST_SKIP();
    const std::u32string text =
        U"ISRAEL IDENTITY CARD SWEDEN\n"
        U"Nationality: BOSNIA STATES\n"
        U"Surname: SIMONS SOLOMON BOOTH\n"
        U"Born: 19 APR 1956 Sex: M\n"
        U"Issued: 14 FEB 2019 Boston\n";
    for (double points : {8.0, 9.0})
        for (double sigma : {0.0, 0.6}) {
            FontFace face;
            std::string error;
            Bitmap page;
            ASSERT_TRUE(face.open(kDejaVuMono, pixel_size_for(points, 4 * 200), &error)) << error;
            TextPageLayout layout;
            layout.margin = 160;
            ASSERT_TRUE(render_text_page(face, text, layout, &page, &error)) << error;
            PageImage image;
            image.grey_source = true;
            image.grey = reduced(grey_page(page, 0), 4);
            if (sigma > 0) image.grey = gaussian(image.grey, sigma);
            ocr = OcrEngine{};
            static PageReading reading;
            EXPECT_EQ(read_whole(image, source_path("samples/dejavu-sans-mono.fnt"), &reading), ascii_of(text))
                << points << " points, blur " << sigma;
        }
}
