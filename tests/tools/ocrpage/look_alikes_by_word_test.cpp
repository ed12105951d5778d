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

SampleFrame frame_of(uint8_t code)
{
    SampleFrame frame;
    std::memcpy(frame.rows, ocr_record(ocr_find_reference(code)).bitmap, sizeof frame.rows);
    return frame;
}

// A Gaussian blur of `sigma` pixels, across and then down, the page's
// edges held.
Greymap gaussian(const Greymap& g, double sigma)
{
    const int r = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> k(static_cast<size_t>(2 * r + 1));
    double sum = 0;
    for (int i = -r; i <= r; ++i) sum += k[static_cast<size_t>(i + r)] = std::exp(-i * i / (2 * sigma * sigma));
    for (double& v : k) v /= sum;
    const int w = static_cast<int>(g.width), h = static_cast<int>(g.height);
    std::vector<double> across(g.grey.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double v = 0;
            for (int i = -r; i <= r; ++i)
                v += k[static_cast<size_t>(i + r)] *
                     g.at(static_cast<uint32_t>(std::clamp(x + i, 0, w - 1)), static_cast<uint32_t>(y));
            across[static_cast<size_t>(y) * g.width + static_cast<size_t>(x)] = v;
        }
    Greymap out(g.width, g.height);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double v = 0;
            for (int i = -r; i <= r; ++i)
                v += k[static_cast<size_t>(i + r)] *
                     across[static_cast<size_t>(std::clamp(y + i, 0, h - 1)) * g.width + static_cast<size_t>(x)];
            out.row(static_cast<uint32_t>(y))[x] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
        }
    return out;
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
            std::vector<FontUsed> fonts{{source_path("samples/dejavu-sans-mono.fnt"), {}}};
            PipelineOptions options;
            options.read.reject_above = 40;
            PageNotes notes;
            ASSERT_TRUE(read_page_image_with(image, &fonts, options, &reading, &notes, &error)) << error;
            EXPECT_EQ(reading_text(reading, "?"), ascii_of(text)) << points << " points, blur " << sigma;
        }
}
