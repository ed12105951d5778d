// Marks inside a character's ring (the dot of a sans mono zero) are part of
// it, however small against the page's typical print.
#include <gtest/gtest.h>

#include <algorithm>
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

Bitmap rendered(const std::u32string& text, double points, unsigned dpi)
{
    return set_four_times(kDejaVuMono, text, points, dpi);
}

// `more` set under `page`, at the left edge.
Bitmap stacked(const Bitmap& page, const Bitmap& more)
{
    Bitmap out(std::max(page.width, more.width), page.height + more.height);
    for (uint32_t y = 0; y < page.height; ++y)
        for (uint32_t x = 0; x < page.width; ++x)
            if (page.ink(x, y)) out.set_ink(x, y);
    for (uint32_t y = 0; y < more.height; ++y)
        for (uint32_t x = 0; x < more.width; ++x)
            if (more.ink(x, y)) out.set_ink(x, page.height + y);
    return out;
}

// A card's fields at `points` and `dpi` over its zone's lines at 1.6
// times that size, which hold most of the ink: set at four times the
// resolution, softened by a box blur of `blur` pixels there and reduced
// as a scanner reduces it, dark grey on light paper.
PageImage card(const std::u32string& fields, const std::u32string& zone, double points, unsigned dpi, int blur)
{
    PageImage image;
    image.grey_source = true;
    const Bitmap page = stacked(rendered(fields, points, dpi), rendered(zone, points * 1.6, dpi));
    image.grey = reduced(grey_page(page, 50, 235, blur), 4);
    return image;
}

std::string read_whole(const PageImage& image, PageReading* reading)
{
    return read_whole(image, source_path("samples/dejavu-sans-mono.fnt"), reading);
}

}  // namespace

// The zone's print makes the page's typical height, against which the
// fields' zeros' dots were specks: dropped, a zero read as an "O".
TEST(OcrpageEnclosedMarks, SmallZerosKeepTheirDots)
{
    if (access(kDejaVuMono, R_OK) != 0) GTEST_SKIP();
    const std::u32string fields =
        U"Issued: 14 FEB 2019\n"
        U"Expires: 14 FEB 2029\n"
        U"Surname: BIONDI ODONNELL\n"
        U"Issued: 04 JUN 2022\n";
    const std::u32string zone = U"P<UTOBIONDI<<ODILE<<<<\nL8989020C36UTO7408122F\n";
    struct Case {
        double points;
        unsigned dpi;
        int blur;
    };
    static PageReading reading;
    for (const Case& c : {Case{8, 300, 1}, Case{8, 300, 3}, Case{6.5, 300, 1}, Case{6.5, 250, 2}}) {
        ocr = OcrEngine{};
        EXPECT_EQ(read_whole(card(fields, zone, c.points, c.dpi, c.blur), &reading), ascii_of(fields + zone))
            << c.points << " pt at " << c.dpi << " dpi, blur " << c.blur;
    }
}
