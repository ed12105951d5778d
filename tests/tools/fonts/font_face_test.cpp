// Glyphs as FontFace gives them: bitmaps placed against the pen origin on
// the baseline, as the font defines them.
#include <gtest/gtest.h>

#include "tests/tools/fontbuild/fontbuild_fixture.h"
#include "tools/fonts/font_face.h"

namespace {

class FontFaceTest : public ::testing::Test {
protected:
    ScratchFolder folder;
    std::string bdf = folder.file("blocks.bdf");
    FontFace face;
    std::string error;
    void SetUp() override { write_bytes(bdf, test_bdf()); }
};

TEST_F(FontFaceTest, BitmapFontGlyphsKeepTheirBoxesAndOffsets)
{
    ASSERT_TRUE(face.open(bdf, 16, &error)) << error;
    EXPECT_FALSE(face.scalable());
    EXPECT_EQ(face.fixed_sizes(), std::vector<unsigned>{16});
    EXPECT_EQ(face.pixel_size(), 16u);
    EXPECT_EQ(face.ascender(), 14);
    EXPECT_EQ(face.descender(), -4);
    struct Case {
        uint32_t character;
        uint32_t width, height;
        int left, top;
    };
    // top = the box's y offset + its height: the rule's one row lies 3
    // below the baseline, so its top is -2.
    for (const Case c : {Case{'I', 2, 10, 0, 10}, Case{'-', 8, 4, 0, 7}, Case{'_', 8, 1, 0, -2}}) {
        SCOPED_TRACE(static_cast<char>(c.character));
        Glyph glyph;
        ASSERT_TRUE(face.render(c.character, &glyph, &error)) << error;
        EXPECT_EQ(glyph.bitmap.width, c.width);
        EXPECT_EQ(glyph.bitmap.height, c.height);
        EXPECT_EQ(glyph.left, c.left);
        EXPECT_EQ(glyph.top, c.top);
        EXPECT_EQ(glyph.advance, 8);
    }
    // The bar's bitmap keeps its blank border: ink in columns 1-6 of rows 1-2.
    Glyph bar;
    ASSERT_TRUE(face.render('-', &bar, &error));
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 8; ++x) {
            EXPECT_EQ(bar.bitmap.ink(x, y), y >= 1 && y <= 2 && x >= 1 && x <= 6) << x << ", " << y;
        }
    }
}

TEST_F(FontFaceTest, MissingGlyphsAndSizesAreNamed)
{
    ASSERT_TRUE(face.open(bdf, 0, &error)) << error;
    Glyph glyph;
    EXPECT_FALSE(face.render('I', &glyph, &error));  // no size yet
    EXPECT_EQ(error, "no font size is set");
    EXPECT_FALSE(face.set_pixel_size(20, &error));
    EXPECT_EQ(error, "'" + bdf + "' is a bitmap font without size 20 (its sizes: 16)");
    ASSERT_TRUE(face.set_pixel_size(16, &error));
    EXPECT_FALSE(face.has_glyph('B'));
    EXPECT_FALSE(face.render('B', &glyph, &error));
    EXPECT_EQ(error, "'" + bdf + "' has no glyph for U+0042 'B'");
    EXPECT_TRUE(face.has_glyph('E'));
}

TEST_F(FontFaceTest, OutlineFontRendersAtAnySize)
{
    ASSERT_TRUE(face.open("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 20, &error)) << error;
    EXPECT_TRUE(face.scalable());
    EXPECT_EQ(face.name(), "DejaVu Sans Mono Book");
    Glyph small;
    ASSERT_TRUE(face.render('H', &small, &error)) << error;
    ASSERT_TRUE(face.set_pixel_size(40, &error));
    Glyph large;
    ASSERT_TRUE(face.render('H', &large, &error)) << error;
    // A capital stands on the baseline: its bitmap's bottom row is there.
    EXPECT_EQ(static_cast<uint32_t>(small.top), small.bitmap.height);
    EXPECT_EQ(static_cast<uint32_t>(large.top), large.bitmap.height);
    // Twice the size, about twice the height and advance.
    EXPECT_NEAR(large.bitmap.height, 2.0 * small.bitmap.height, 2.0);
    EXPECT_NEAR(large.advance, 2.0 * small.advance, 1.0);
    EXPECT_GT(face.ascender(), large.top);
    EXPECT_LT(face.descender(), 0);
}

}  // namespace
