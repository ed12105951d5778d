// The palette writer's files decoded by libpng: every pixel its palette
// entry, on pictures that take each way of the coder (rows filtered by "up"
// or left alone, runs shorter than a copy, runs of a copy's longest and
// around it, rows of noise), and the sizes and indices it refuses.
#include "tools/imageio/png_palette.h"

#include <png.h>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "page_text.h"

namespace {

// One palette index a byte, row after row without padding, so pixel (x, y) is index[y * width +
// x].
struct Picture {
    uint32_t width;
    uint32_t height;
    std::vector<uint8_t> index;
};

// The file's pixels as RGB through libpng.
std::vector<uint8_t> decoded_rgb(const std::string& file, uint32_t* width, uint32_t* height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // On failure width and height stay as the caller set them. The test starts them at 0, so its
    // size checks stop it before pixels are compared.
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
        ADD_FAILURE() << image.message;
        return {};
    }
    // The format has to be set before PNG_IMAGE_SIZE, which works out three bytes a pixel from it.
    // The row stride of 0 given to the read below means rows packed without gaps, as the pixel
    // comparison expects.
    image.format = PNG_FORMAT_RGB;
    *width = image.width;
    *height = image.height;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) ADD_FAILURE() << image.message;
    return rgb;
}

Picture picture(uint32_t width, uint32_t height, const std::function<uint8_t(uint32_t, uint32_t)>& colour)
{
    Picture p{width, height, std::vector<uint8_t>(size_t{width} * height)};
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) p.index[size_t{y} * width + x] = colour(x, y);
    }
    return p;
}

TEST(PngPalette, EveryPixelDecodesToItsEntry)
{
    std::mt19937 random(7);
    // Filled before the table, because picture() calls the lambdas while the table is being built.
    std::vector<uint8_t> noise(1 << 20);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
    const struct {
        const char* name;
        Picture picture;
        unsigned colours;
    } cases[] = {
        {"one pixel", picture(1, 1, [](uint32_t, uint32_t) { return uint8_t{0}; }), 1},
        {"one colour, rows longer than copies", picture(1000, 3, [](uint32_t, uint32_t) { return uint8_t{2}; }), 3},
        {"runs of 1 to 300, rows alike", picture(6500, 4, [](uint32_t x, uint32_t) {
             // Walks to the run that holds x. Runs grow by 7 (1, 8, 15 and so on): those up to 295
             // fill 6364 columns, and the last 136 belong to a run of 302 cut by the edge.
             uint32_t run = 1, at = 0;
             while (at + run <= x) at += run, run += 7;
             // run / 7 counts the runs from 0, so neighbours always differ in colour and never
             // merge into one longer run.
             return static_cast<uint8_t>(run / 7 % 9);
         }), 9},
        {"runs of 256 to 262 across rows", picture(517, 9, [](uint32_t x, uint32_t y) {
             // Deflate's longest copy is 258 bytes, and the divisor goes from 256 to 262 with the
             // row. Row 0 has 256 pixels of 0, 256 of 1 and 5 of 2; row 1 starts with 254 of 2,
             // then has 257 of 3.
             return static_cast<uint8_t>((size_t{y} * 517 + x) / (256 + y % 7) % 5);
         }), 5},
        {"cells with lines, as the heat map", picture(333, 70, [](uint32_t x, uint32_t y) {
             // Every sixteenth column and row is a line of entry 1. Cells take entries 2 to 101,
             // hence a palette of 102.
             return x % 16 == 15 || y % 16 == 15 ? uint8_t{1} : static_cast<uint8_t>(2 + (x / 16 * 7 + y / 16 * 3) % 100);
         }), 102},
        {"noise", picture(97, 31, [&](uint32_t x, uint32_t y) { return noise[y * 97 + x]; }), 256},
        {"noise in a few rows only", picture(256, 40, [&](uint32_t x, uint32_t y) {
             // Only rows 4, 13, 22 and 31 are noise; the flat rows between them are all 3 or all
             // 4.
             return y % 9 == 4 ? static_cast<uint8_t>(noise[y * 256 + x] % 30) : static_cast<uint8_t>(y % 3 == 0 ? 3 : 4);
         }), 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> palette(size_t{c.colours} * 3);
        for (uint8_t& b : palette) b = static_cast<uint8_t>(random());
        MemoryOut out;
        std::string error;
        ASSERT_TRUE(write_png_palette(c.picture.width, c.picture.height, palette.data(), c.colours,
                                      c.picture.index.data(), out.file, &error))
            << error;
        uint32_t width = 0, height = 0;
        const std::vector<uint8_t> rgb = decoded_rgb(out.bytes(), &width, &height);
        // These must hold before the loop below, which indexes rgb by the picture's own size.
        ASSERT_EQ(width, c.picture.width);
        ASSERT_EQ(height, c.picture.height);
        ASSERT_EQ(rgb.size(), c.picture.index.size() * 3);
        for (size_t i = 0; i < c.picture.index.size(); ++i) {
            for (int k = 0; k < 3; ++k) ASSERT_EQ(rgb[3 * i + k], palette[c.picture.index[i] * 3 + k]) << "pixel " << i;
        }
    }
}

TEST(PngPalette, RefusesSizesAndIndicesOutOfRange)
{
    const uint8_t palette[6] = {0, 0, 0, 255, 255, 255};
    // The fourth index is one past the two-entry palette, and only the 4 x 1 case reaches it. With
    // no colours at all, even index 0 has no entry.
    const uint8_t index[4] = {0, 1, 1, 2};
    const struct {
        const char* name;
        uint32_t width, height;
        unsigned colours;
    } cases[] = {
        {"no width", 0, 1, 2}, {"no height", 4, 0, 2}, {"an index past the palette", 4, 1, 2}, {"no palette", 1, 1, 0},
    };
    for (const auto& c : cases) {
        MemoryOut out;
        std::string error;
        EXPECT_FALSE(write_png_palette(c.width, c.height, palette, c.colours, index, out.file, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        // The bad index is the last pixel, so the whole picture has to be checked before the first
        // byte goes out.
        EXPECT_TRUE(out.bytes().empty()) << c.name;
    }
}

}  // namespace
