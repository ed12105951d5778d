// The heat map decoded again with libpng: its size, cells of known totals,
// the diagonal, a label drawn from a reference's bitmap, and the pictures
// of the bundled fonts pixel for pixel.
#include <png.h>

#include <gtest/gtest.h>

#include "tests/tools/fontreport/report_run.h"
#include "tools/fontreport/heat_map.h"

namespace {

struct Decoded {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
    Rgb at(uint32_t x, uint32_t y) const
    {
        const uint8_t* p = &rgb[(size_t{y} * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

Decoded decode(const std::string& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Decoded d;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << image.message;
        return d;
    }
    image.format = PNG_FORMAT_RGB;
    d.width = image.width;
    d.height = image.height;
    d.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr)) ADD_FAILURE() << image.message;
    return d;
}

// The middle of the cell of row r, column u.
Rgb cell(const Decoded& d, uint32_t r, uint32_t u)
{
    return d.at(28 + 16 * u + 7, 28 + 16 * r + 7);
}

// The twin font: D H P V X in file order. Five references: 28 + 5 x 16 +
// 104 + 8 = 220 pixels across; the legend (308) is taller than the grid.
TEST(FontreportPngTest, SizeCellsAndLabels)
{
    ScratchDirectory directory;
    directory.write("twin.fnt", plus_font_with_twin());
    ASSERT_EQ(run_report({"--png", "map.png", "twin.fnt"}).status, kReportDone);
    const Decoded d = decode("map.png");
    ASSERT_EQ(d.width, 220u);
    ASSERT_EQ(d.height, 316u);
    EXPECT_EQ(cell(d, 2, 4), (Rgb{80, 0, 0}));        // X against P: twins, 0
    EXPECT_EQ(cell(d, 4, 2), (Rgb{80, 0, 0}));
    EXPECT_EQ(cell(d, 1, 1), (Rgb{150, 150, 150}));   // the diagonal
    // P against H: 16, a third of the way from 12 (200, 20, 20) toward
    // 30 (250, 140, 40): 200 + 50 x 4/18, 20 + 120 x 4/18, 20 + 20 x 4/18.
    EXPECT_EQ(cell(d, 1, 2), (Rgb{211, 46, 24}));
    // V against H: 48, between 30 (250, 140, 40) and 60 (250, 230, 120).
    EXPECT_EQ(cell(d, 1, 3), (Rgb{250, 194, 88}));
    // The grid line right of a cell.
    EXPECT_EQ(d.at(28 + 16 * 1 + 15, 28 + 7), (Rgb{215, 215, 215}));
    // H's label above its column, at half size: its bar (rows 15-16,
    // columns 6-25) is label rows 7 and 8, columns 3-12, each pixel half
    // inked; nothing above.
    EXPECT_EQ(d.at(28 + 16 + 5, 8 + 7), (Rgb{128, 128, 128}));
    EXPECT_EQ(d.at(28 + 16 + 5, 8 + 8), (Rgb{128, 128, 128}));
    EXPECT_EQ(d.at(28 + 16 + 5, 8 + 6), (Rgb{255, 255, 255}));
    // And beside its row.
    EXPECT_EQ(d.at(8 + 5, 28 + 16 + 7), (Rgb{128, 128, 128}));
}

TEST(FontreportPngTest, ShadesOfTheScale)
{
    EXPECT_EQ(heat_colour(0), (Rgb{80, 0, 0}));
    EXPECT_EQ(heat_colour(12), (Rgb{200, 20, 20}));
    EXPECT_EQ(heat_colour(98).r, 254);
    EXPECT_EQ(heat_colour(99), (Rgb{255, 255, 235}));
    EXPECT_EQ(heat_colour(254), heat_colour(99));
    EXPECT_EQ(heat_colour(255), heat_colour(99));
}

// The heat maps in samples/ were written before the heat map was drawn in
// palette indices and coded by our own deflate coder (RGB through zlib):
// the coding may change its bytes, never its pixels.
TEST(FontreportPngTest, BundledFontsGiveTheirSampleMapsPixelForPixel)
{
    const std::string samples = std::string(OCRWORK_SOURCE_DIR) + "/samples/";
    for (const char* name : {"sample", "ocr-a", "ocr-b"}) {
        SCOPED_TRACE(name);
        ScratchDirectory directory;
        ASSERT_EQ(run_report({"--png", "map.png", samples + name + ".fnt"}).status, kReportDone);
        const Decoded made = decode("map.png");
        const Decoded before = decode(samples + name + "-heatmap.png");
        ASSERT_EQ(made.width, before.width);
        ASSERT_EQ(made.height, before.height);
        ASSERT_FALSE(before.rgb.empty());
        for (uint32_t y = 0; y < made.height; ++y) {
            for (uint32_t x = 0; x < made.width; ++x) {
                ASSERT_EQ(made.at(x, y), before.at(x, y)) << "pixel " << x << ", " << y;
            }
        }
    }
}

// 113 references: the grid decides the height.
TEST(FontreportPngTest, SizeOfAFullFont)
{
    PairTable table;
    table.references.resize(113, TableReference{0, 33, 33, 0});
    table.errors.resize(113 * 113, PairError{0, 0, 0});
    table.nearest.resize(113, kNoNeighbor);
    ocr = OcrEngine{};
    const HeatMap map = render_heat_map(table);
    EXPECT_EQ(map.width, 28u + 113 * 16 + 104 + 8);
    EXPECT_EQ(map.height, 28u + 113 * 16 + 8);
    EXPECT_EQ(map.index.size(), size_t{map.width} * map.height);
}

}  // namespace
