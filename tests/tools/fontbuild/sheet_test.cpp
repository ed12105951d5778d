// Sheets of font files: references in code order in dotted frames, each
// labelled with its code in the built-in digits.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/tools/fontbuild/fontbuild_fixture.h"
#include "tools/imageio/png_io.h"
#include "tools/imageio/pnm.h"

namespace {

Bitmap read_image(const std::string& path, bool png)
{
    Bitmap image;
    std::string error;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    EXPECT_NE(file, nullptr) << path;
    if (file == nullptr) return image;
    const bool ok = png ? read_png(file, &image, 128, &error) : read_pnm(file, &image, 128, &error);
    std::fclose(file);
    EXPECT_TRUE(ok) << error;
    return image;
}

class SheetTest : public ::testing::Test {
protected:
    ScratchFolder folder;
    std::string font = folder.file("blocks.fnt");
    void SetUp() override
    {
        write_bytes(folder.file("blocks.bdf"), test_bdf());
        // Given out of order; the font holds them in code order, and the
        // sheet draws them so: 1, 45 ("-"), 73 ("I"), 95 ("_").
        const ProgramRun run = run_fontbuild({"-c", "95,1,73,45", folder.file("blocks.bdf"), font});
        ASSERT_EQ(run.status, 0) << run.err;
    }
};

// Cells are 40 x 46 sheet pixels; a reference's frame starts 4 pixels in
// and 3 down, its dotted border lies 2 pixels outside the frame, and the
// code's 3 x 5 digits stand 39 rows down, centred under the frame.
TEST_F(SheetTest, ReferencesLabelsAndBordersLieInTheirCells)
{
    const std::string sheet = folder.file("blocks.pbm");
    const ProgramRun run = run_fontbuild({"--sheet", "--columns", "2", "--scale", "1", font, sheet});
    ASSERT_EQ(run.status, 0) << run.err;
    const Bitmap image = read_image(sheet, false);
    ASSERT_EQ(image.width, 80u);   // two cells across
    ASSERT_EQ(image.height, 92u);  // two rows of cells
    struct Pixel {
        uint32_t x, y;
        bool ink;
        const char* what;
    };
    const Pixel pixels[] = {
        // Code 1, the block: frame columns 14-17, rows 13-18.
        {18, 16, true, "block's top left"},
        {21, 21, true, "block's bottom right"},
        {17, 16, false, "left of the block"},
        {22, 21, false, "right of the block"},
        {18, 15, false, "above the block"},
        // Its border: every other pixel from (2, 1), the right side at 37.
        {2, 1, true, "border corner"},
        {3, 1, false, "gap in the border"},
        {4, 1, true, "border"},
        {37, 1, true, "right border"},
        {37, 2, false, "gap in the right border"},
        {2, 36, true, "bottom border"},
        {3, 2, false, "blank between border and frame"},
        // Its label "1" at column 4 + (32 - 3) / 2 = 18: rows 010 110 010 010 111.
        {19, 39, true, "1: top"},
        {18, 39, false, "1: left of its top"},
        {18, 40, true, "1: flag"},
        {18, 43, true, "1: foot"},
        {20, 43, true, "1: foot"},
        {20, 40, false, "1: right of its flag"},
        // Code 45, the bar, in the second cell: frame columns 13-18, rows 13-14.
        {40 + 4 + 13, 3 + 13, true, "bar's left end"},
        {40 + 4 + 18, 3 + 14, true, "bar's right end"},
        {40 + 4 + 19, 3 + 14, false, "right of the bar"},
        // Its label "45" at 40 + 4 + (32 - 7) / 2 = 56: "4" 101 on top, "5" 111.
        {56, 39, true, "4: left"},
        {57, 39, false, "4: open top"},
        {58, 39, true, "4: right"},
        {60, 39, true, "5: top"},
        {62, 39, true, "5: top"},
        {59, 39, false, "between the digits"},
        // Code 73, the post, in the first cell of the second row: columns 15-16, rows 9-18.
        {4 + 15, 46 + 3 + 9, true, "post's top"},
        {4 + 16, 46 + 3 + 18, true, "post's foot"},
        {4 + 17, 46 + 3 + 18, false, "right of the post"},
        // Code 95, the rule: columns 12-19, row 21.
        {40 + 4 + 12, 46 + 3 + 21, true, "rule's left end"},
        {40 + 4 + 19, 46 + 3 + 21, true, "rule's right end"},
        {40 + 4 + 12, 46 + 3 + 20, false, "above the rule"},
    };
    for (const Pixel& p : pixels) {
        EXPECT_EQ(image.ink(p.x, p.y), p.ink) << p.what << " (" << p.x << ", " << p.y << ")";
    }
}

TEST_F(SheetTest, PngSheetIsThePbmSheetScaled)
{
    const std::string pbm = folder.file("one.pbm");
    const std::string png = folder.file("two.PNG");
    ASSERT_EQ(run_fontbuild({"--sheet", "--scale", "1", font, pbm}).status, 0);
    ASSERT_EQ(run_fontbuild({"--sheet", font, png}).status, 0);  // scale 2, 16 columns
    const Bitmap small = read_image(pbm, false);
    const Bitmap large = read_image(png, true);
    ASSERT_EQ(small.width, 16u * 40);
    ASSERT_EQ(small.height, 46u);
    ASSERT_EQ(large.width, 2 * small.width);
    ASSERT_EQ(large.height, 2 * small.height);
    for (uint32_t y = 0; y < large.height; ++y) {
        for (uint32_t x = 0; x < large.width; ++x) {
            ASSERT_EQ(large.ink(x, y), small.ink(x / 2, y / 2)) << x << ", " << y;
        }
    }
}

TEST_F(SheetTest, SheetNeedsAKnownEnding)
{
    const ProgramRun run = run_fontbuild({"--sheet", font, folder.file("sheet.gif")});
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.err, "fontbuild: " + folder.file("sheet.gif") + ": cannot tell the sheet's format; name it .png or .pbm\n");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"blocks.bdf", "blocks.fnt"}));
}

}  // namespace
