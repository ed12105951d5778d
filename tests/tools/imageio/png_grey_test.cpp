// Grey PNGs read straight to grey must give the very greys that the colour
// path gives them (widened to colour with alpha, laid over white and weighed
// back), which stays here as the reference: libpng with those transforms.
#include "tools/imageio/png_io.h"

#include <csetjmp>
#include <png.h>

#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "page_text.h"
#include "tests/tools/imageio/libpng_fixture.h"
#include "tools/imageio/page_limits.h"

namespace {

struct GreyPng {
    uint32_t width, height;
    int depth;  // 1, 2, 4, 8 or 16
    bool interlaced;
    bool transparent;  // a tRNS grey, which the straight path must leave alone
    uint16_t trns = 0;
    std::vector<uint16_t> samples;  // width x height, each below 1 << depth
};

// Rows packed as PNG stores them: samples leftmost highest, 16-bit ones
// high byte first.
std::vector<uint8_t> packed_row(const GreyPng& g, uint32_t y)
{
    std::vector<uint8_t> row((size_t{g.width} * g.depth + 7) / 8, 0);
    for (uint32_t x = 0; x < g.width; ++x) {
        const uint16_t v = g.samples[size_t{y} * g.width + x];
        if (g.depth == 16) {
            row[2 * x] = static_cast<uint8_t>(v >> 8);
            row[2 * x + 1] = static_cast<uint8_t>(v);
        } else {
            const size_t bit = size_t{x} * g.depth;
            row[bit / 8] |= static_cast<uint8_t>(v << (8 - g.depth - bit % 8));
        }
    }
    return row;
}

std::string png_of(const GreyPng& g)
{
    std::vector<std::vector<uint8_t>> rows(g.height);
    for (uint32_t y = 0; y < g.height; ++y) rows[y] = packed_row(g, y);
    return libpng_file(std::move(rows), [&](png_structp png, png_infop info) {
        png_set_IHDR(png, info, g.width, g.height, g.depth, PNG_COLOR_TYPE_GRAY,
                     g.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        if (g.transparent) {
            png_color_16 trns {};
            trns.gray = g.trns;
            png_set_tRNS(png, info, nullptr, 0, &trns);
        }
    });
}

// The colour path as it was for every PNG but 1-bit grey: libpng widens to
// 8-bit RGBA, each pixel laid over white and weighed to grey.
std::vector<uint8_t> colour_path_grey(const std::string& bytes, uint32_t* width, uint32_t* height)
{
    MemoryIn in(bytes);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> rgba, grey;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        ADD_FAILURE() << "libpng failed reading the fixture";
        png_destroy_read_struct(&png, &info, nullptr);
        return {};
    }
    png_init_io(png, in.file);
    png_read_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    rgba.resize(size_t{*width} * *height * 4);
    rows.resize(*height);
    for (uint32_t y = 0; y < *height; ++y) rows[y] = rgba.data() + size_t{y} * *width * 4;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    grey.resize(size_t{*width} * *height);
    for (size_t i = 0; i < grey.size(); ++i) {
        const uint8_t* p = rgba.data() + i * 4;
        grey[i] = static_cast<uint8_t>(grey_over_white(p[0], p[1], p[2], p[3]));
    }
    return grey;
}

// Both readings of the file against the colour path: the grey kept, and
// the grey through a threshold.
void expect_as_colour_path(const GreyPng& g, uint8_t threshold)
{
    const std::string bytes = png_of(g);
    uint32_t width = 0, height = 0;
    const std::vector<uint8_t> want = colour_path_grey(bytes, &width, &height);
    ASSERT_EQ(want.size(), size_t{g.width} * g.height);
    const std::string label = std::to_string(g.width) + "x" + std::to_string(g.height) + " depth " +
                              std::to_string(g.depth) + (g.interlaced ? " interlaced" : "") +
                              (g.transparent ? " tRNS" : "");
    PageImage image;
    std::string error;
    {
        MemoryIn in(bytes);
        ASSERT_TRUE(read_png_image(in.file, &image, &error)) << error << " " << label;
    }
    ASSERT_TRUE(image.grey_source) << label;
    ASSERT_EQ(image.grey.width, g.width);
    ASSERT_EQ(image.grey.height, g.height);
    ASSERT_EQ(image.grey.grey, want) << label;
    Bitmap bits;
    {
        MemoryIn in(bytes);
        ASSERT_TRUE(read_png(in.file, &bits, threshold, &error)) << error << " " << label;
    }
    Bitmap want_bits(g.width, g.height);
    for (uint32_t y = 0; y < g.height; ++y)
        for (uint32_t x = 0; x < g.width; ++x)
            if (grey_is_ink(want[size_t{y} * g.width + x], threshold)) want_bits.set_ink(x, y);
    ASSERT_EQ(bits.bits, want_bits.bits) << label << " at threshold " << int{threshold};
}

TEST(PngGrey, AnOpaqueGreyLaidOverWhiteIsItself)
{
    for (uint32_t g = 0; g < 256; ++g) EXPECT_EQ(grey_over_white(g, g, g, 255), g);
    // Every 8-bit grey through a file, at an odd width, plain and interlaced.
    for (bool interlaced : {false, true}) {
        GreyPng g {17, 16, 8, interlaced, false, 0, {}};
        for (uint32_t i = 0; i < 17 * 16; ++i) g.samples.push_back(static_cast<uint16_t>(i % 256));
        expect_as_colour_path(g, 128);
        PageImage image;
        std::string error;
        MemoryIn in(png_of(g));
        ASSERT_TRUE(read_png_image(in.file, &image, &error)) << error;
        for (uint32_t i = 0; i < 256; ++i) EXPECT_EQ(image.grey.grey[i], i);
    }
}

TEST(PngGrey, EveryDepthAndLayoutReadsAsTheColourPathDid)
{
    std::mt19937 random(4242);
    std::uniform_int_distribution<uint32_t> side(1, 67);
    const int depths[] = {1, 2, 4, 8, 16};
    for (int i = 0; i < 400; ++i) {
        // 1-bit grey without tRNS is read bi-level, not through grey.
        const int depth = depths[i % 5];
        GreyPng g {side(random), side(random), depth, (i / 5) % 2 == 1, depth == 1 || (i / 10) % 4 == 3, 0, {}};
        const uint32_t most = (1u << g.depth) - 1;
        // Some files of few greys, so that runs and the tRNS grey come up.
        const uint32_t levels = i % 3 == 0 ? std::min<uint32_t>(most, 3) : most;
        std::uniform_int_distribution<uint32_t> sample(0, levels);
        for (size_t p = 0; p < size_t{g.width} * g.height; ++p)
            g.samples.push_back(static_cast<uint16_t>(sample(random) * most / std::max<uint32_t>(levels, 1)));
        g.trns = g.samples[random() % g.samples.size()];
        expect_as_colour_path(g, static_cast<uint8_t>(random() % 256));
        if (HasFatalFailure()) return;
    }
}

}  // namespace
