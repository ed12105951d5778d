/*
 * Checks the PNG reader and writer against each other and against files made by libpng itself.
 * Pages go through png_of into a byte string and back through read_back, so both are held to the
 * same pixels. Grey with alpha and palette files are built with libpng_file, colour ones with
 * write_png_rgb. A reading ends in a bi-level page, with ink where the grey is below the
 * threshold. Broken input and a full device must fail with a message.
 */
#include "tools/imageio/png_io.h"

#include <csetjmp>
#include <png.h>

#include <gtest/gtest.h>

#include "page_text.h"
#include "tests/tools/imageio/libpng_fixture.h"

namespace {

std::string png_of(const Bitmap& page)
{
    MemoryOut out;
    std::string error;
    // Not fatal, since a helper that returns a value cannot use ASSERT; after a failed write the
    // caller still gets whatever bytes came out.
    EXPECT_TRUE(write_png(page, out.file, &error)) << error;
    return out.bytes();
}

bool read_back(const std::string& bytes, Bitmap* page, std::string* error, uint8_t threshold = 128)
{
    MemoryIn in(bytes);
    return read_png(in.file, page, threshold, error);
}

TEST(PngIo, BiLevelRoundTripIsPixelIdenticalAtOddWidths)
{
    // One pixel, one short of a byte, a whole byte, and rows that end mid-byte: 13 pixels leave 3
    // bits of padding, 1700 leave 4. Comparing the bits whole takes the padding in too.
    for (uint32_t width : {1u, 7u, 8u, 13u, 1700u}) {
        const Bitmap page = noisy_page(width, 11, width);
        Bitmap back;
        std::string error;
        ASSERT_TRUE(read_back(png_of(page), &back, &error)) << error;
        EXPECT_EQ(back.width, width);
        EXPECT_EQ(back.height, 11u);
        EXPECT_EQ(back.bits, page.bits) << width;
    }
}

TEST(PngIo, WritesOneBitGreyWithInkBlack)
{
    const std::string bytes = png_of(page_from_text({"X......."}));
    // IHDR: bit depth 1, colour type 0 (grey).
    ASSERT_GT(bytes.size(), 26u);
    // The type follows the 8-byte signature and the chunk's 4-byte length. Width and height fill
    // bytes 16 to 23, which puts the depth at 24 and the colour type at 25.
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    EXPECT_EQ(bytes[24], 1);
    EXPECT_EQ(bytes[25], 0);
}

// Writes a PNG of 8-bit grey + alpha, optionally interlaced, with libpng
// directly, for the reader's expansion path.
std::string grey_alpha_png(uint32_t width, uint32_t height, const std::vector<uint8_t>& ga, bool interlaced)
{
    // ga holds two bytes a pixel, row after row, so row y starts at y * width * 2.
    std::vector<std::vector<uint8_t>> rows(height);
    for (uint32_t y = 0; y < height; ++y)
        rows[y].assign(ga.begin() + size_t{y} * width * 2, ga.begin() + size_t{y + 1} * width * 2);
    return libpng_file(std::move(rows), [&](png_structp png, png_infop info) {
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_GRAY_ALPHA,
                     interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
    });
}

TEST(PngIo, GreyWithAlphaIsLaidOverWhiteThenThresholded)
{
    // (grey, alpha): black opaque, black transparent, black half covered
    // (over white 128: paper), dark grey 100 opaque.
    const std::vector<uint8_t> ga = {0, 255, 0, 0, 0, 127, 100, 255};
    // Interlaced, the four pixels come in three Adam7 passes: column 0, then 2, then 1 and 3. The
    // page must be the same as from the plain file.
    for (bool interlaced : {false, true}) {
        Bitmap page;
        std::string error;
        ASSERT_TRUE(read_back(grey_alpha_png(4, 1, ga, interlaced), &page, &error)) << error;
        EXPECT_EQ(text_from_page(page), (std::vector<std::string>{"X..X"})) << interlaced;
    }
}

// One-bit palette PNGs, as some scanners write them: index 0 white, 1 black.
TEST(PngIo, PaletteIsLookedUpThenThresholded)
{
    png_color palette[2] = {{255, 255, 255}, {0, 0, 0}};
    // Index 1 is black here, while a 1-bit grey of 1 is white, so a reader that took indices for
    // greys would give the picture inverted. The last six bits of 0x40 are padding.
    const std::string file = libpng_file({{0xA0, 0x40}}, [&](png_structp png, png_infop info) {  // indices 1010000001
        png_set_IHDR(png, info, 10, 1, 1, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_PLTE(png, info, palette, 2);
    });
    ASSERT_FALSE(file.empty());
    Bitmap page;
    std::string error;
    ASSERT_TRUE(read_back(file, &page, &error)) << error;
    EXPECT_EQ(text_from_page(page), (std::vector<std::string>{"X.X......X"}));
}

TEST(PngIo, RgbIsWeighedToGrey)
{
    // red 76, green 150, blue 29, white.
    const uint8_t rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    MemoryOut out;
    std::string error;
    ASSERT_TRUE(write_png_rgb(4, 1, rgb, out.file, &error)) << error;
    Bitmap page;
    ASSERT_TRUE(read_back(out.bytes(), &page, &error, 128)) << error;
    EXPECT_EQ(text_from_page(page), (std::vector<std::string>{"X.X."}));
    // Ink is strictly below the threshold: green at 150 is paper at 128 and becomes ink at 151,
    // while white stays paper.
    ASSERT_TRUE(read_back(out.bytes(), &page, &error, 151)) << error;
    EXPECT_EQ(text_from_page(page), (std::vector<std::string>{"XXX."}));
}

TEST(PngIo, DamagedOrForeignInputFails)
{
    const std::string good = png_of(noisy_page(40, 40, 5));
    std::string flipped = good;
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x55);
    const std::string cases[] = {"", "P4 1 1\n\x80", good.substr(0, good.size() / 2), flipped,
                                 good.substr(0, 20)};
    for (const std::string& bytes : cases) {
        Bitmap page;
        std::string error;
        EXPECT_FALSE(read_back(bytes, &page, &error)) << bytes.size();
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(page.width, 0u);
    }
}

TEST(PngIo, EmptyPageOrFullDeviceCannotBeWritten)
{
    std::string error;
    MemoryOut out;
    EXPECT_FALSE(write_png(Bitmap(0, 0), out.file, &error));
    FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    // Without a buffer the device's refusal shows at the write itself; buffered, a small file
    // could wait in memory until fclose, whose result is not looked at.
    std::setvbuf(full, nullptr, _IONBF, 0);
    EXPECT_FALSE(write_png(noisy_page(64, 64, 1), full, &error));
    EXPECT_FALSE(error.empty());
    std::fclose(full);
}

}  // namespace
