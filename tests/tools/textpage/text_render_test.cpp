// Setting text into pages: sizes, baselines, blanks and missing glyphs.
#include <gtest/gtest.h>

#include <unistd.h>

#include "tools/fonts/font_face.h"
#include "tools/textpage/text_render.h"

namespace {

const char* const kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

TEST(TextpageRender, MonospaceLinesOnTheirBaselines)
{
    if (access(kMono, R_OK) != 0) GTEST_SKIP() << kMono << " is not installed";
    FontFace face;
    std::string error;
    ASSERT_TRUE(face.open(kMono, 20, &error)) << error;
    Glyph x;
    ASSERT_TRUE(face.render(U'X', &x, &error));
    TextPageLayout layout;
    layout.margin = 5;
    Bitmap page;
    ASSERT_TRUE(render_text_page(face, U"XX X\nX", layout, &page, &error)) << error;
    // Four advances wide, two line heights tall, plus the margins.
    EXPECT_EQ(page.width, static_cast<uint32_t>(4 * x.advance + 10));
    EXPECT_EQ(page.height, static_cast<uint32_t>(2 * 25 + 10));
    // The third cell is blank, the fourth holds an X; the second line's X
    // stands one line height lower than the first's.
    const auto column_has_ink = [&](int x0, int x1, int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int xx = x0; xx < x1; ++xx)
                if (page.ink(static_cast<uint32_t>(xx), static_cast<uint32_t>(y))) return true;
        return false;
    };
    EXPECT_FALSE(column_has_ink(5 + 2 * x.advance, 5 + 3 * x.advance, 0, 30));
    EXPECT_TRUE(column_has_ink(5 + 3 * x.advance, 5 + 4 * x.advance, 0, 30));
    int first_top = -1, second_top = -1;
    for (uint32_t y = 0; y < page.height; ++y) {
        if (column_has_ink(5, 5 + x.advance, static_cast<int>(y), static_cast<int>(y) + 1)) {
            if (first_top < 0) first_top = static_cast<int>(y);
            if (y >= 30 && second_top < 0) second_top = static_cast<int>(y);
        }
    }
    EXPECT_EQ(second_top - first_top, 25);
}

// A text that would make a page larger than any reader takes is refused
// before anything is allocated: 200,000 blanks of a 20-pixel face.
TEST(TextpageRender, PageTooLargeRefused)
{
    if (access(kMono, R_OK) != 0) GTEST_SKIP() << kMono << " is not installed";
    FontFace face;
    std::string error;
    ASSERT_TRUE(face.open(kMono, 20, &error)) << error;
    Bitmap page;
    EXPECT_FALSE(render_text_page(face, std::u32string(200000, U' ') + U"X", TextPageLayout{}, &page, &error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    EXPECT_EQ(page.width, 0u);
}

TEST(TextpageRender, MissingGlyphAndNoSize)
{
    if (access(kMono, R_OK) != 0) GTEST_SKIP();
    FontFace face;
    std::string error;
    Bitmap page;
    ASSERT_TRUE(face.open(kMono, 0, &error)) << error;
    EXPECT_FALSE(render_text_page(face, U"A", TextPageLayout{}, &page, &error));
    ASSERT_TRUE(face.set_pixel_size(20, &error));
    EXPECT_FALSE(render_text_page(face, U"A\U0001F600", TextPageLayout{}, &page, &error));
    EXPECT_FALSE(error.empty());
}

TEST(TextpageRender, PixelSizeFromPointsAndResolution)
{
    EXPECT_EQ(pixel_size_for(10, 300), 42u);
    EXPECT_EQ(pixel_size_for(12, 72), 12u);
}

}  // namespace
