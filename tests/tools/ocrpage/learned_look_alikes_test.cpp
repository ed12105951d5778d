// The second pass of a page's own cut leaves look-alikes as the font's
// references decided them: learned from a blurred page, "0", "8" and "B"
// of a face whose "0" is dotted are nearer one another still.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unistd.h>
#include <vector>

#include "ocr/ocr.h"
#include "tests/support/paths.h"
#include "tests/tools/ocrpage/read_whole.h"
#include "tests/tools/ocrpage/text_pages.h"
#include "tools/fonts/font_face.h"
#include "tools/imageio/page_image.h"
#include "tools/ocrpage/page_pipeline.h"
#include "tools/ocrpage/text_output.h"
#include "tools/textpage/text_render.h"

namespace {

const char* const kDejaVuMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

}  // namespace

TEST(OcrpageLearnedLookAlikes, ADottedZeroStaysAZeroUnderBlur)
{
    if (access(kDejaVuMono, R_OK) != 0) GTEST_SKIP();
    const std::u32string text =
        U"4782 Bank and with draft In from branch conditions Reference\n"
        U"price please our date delivery 7808 shipment And (credit)\n"
        U"unit net; conditions copy 6704 Number 721.45 our 8056.\n";
    // 10 points at 300 dpi, set at four times that, reduced as a scanner
    // reduces it and blurred by about 2 pixels: the first reading takes
    // the "0" of "8056" for a "0", doubtfully, and the second pass's "8",
    // learned from the page's blurred eights, covers it better.
    FontFace face;
    std::string error;
    Bitmap page;
    ASSERT_TRUE(face.open(kDejaVuMono, pixel_size_for(10, 4 * 300), &error)) << error;
    TextPageLayout layout;
    layout.margin = 160;
    ASSERT_TRUE(render_text_page(face, text, layout, &page, &error)) << error;
    PageImage image;
    image.grey_source = true;
    image.grey = gaussian(reduced(grey_page(page, 0), 4), 2.1);
    ocr = OcrEngine{};
    static PageReading reading;
    PageNotes notes;
    const std::string read = read_whole(image, source_path("samples/dejavu-sans-mono.fnt"), &reading, &notes);
    ASSERT_EQ(notes.second_pass.size(), 1u);
    EXPECT_TRUE(notes.second_pass[0].tried);
    EXPECT_EQ(read, ascii_of(text));
}
