// The direct PNG reading against libpng's: every filter, every kind it
// takes, pixel data split over many chunks; and every file it must leave to
// libpng (other kinds, damage of every sort), whose verdict then stands.
#include "tools/imageio/png_direct.h"

#include <csetjmp>
#include <png.h>
#include <zlib.h>

#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "page_text.h"
#include "tests/tools/imageio/libpng_fixture.h"
#include "tools/imageio/page_limits.h"
#include "tools/imageio/page_sink.h"
#include "tools/imageio/png_io.h"

namespace {

// Settings for one generated PNG; the pixel bytes come from the seed given to png_of. Depth 16 is
// used as well, for a file the direct reading must decline.
struct Fixture {
    uint32_t width, height;
    int colour;   // PNG_COLOR_TYPE_GRAY, _RGB or _RGB_ALPHA
    int depth;    // 1 (grey only) or 8
    int filters;  // PNG_FILTER_* mask for the writer
    size_t chunk = 8192;  // the writer's IDAT size
    bool interlaced = false;
    bool transparent = false;
};

int channels_of(int colour)
{
    // Every colour type other than RGB and RGBA counts as one channel, which is right for grey.
    return colour == PNG_COLOR_TYPE_RGB ? 3 : colour == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 1;
}

// Rows with smooth ramps, flat paper and random ink, so that each filter's
// predictor meets every case (equal neighbours and not).
std::string png_of(const Fixture& f, uint32_t seed)
{
    std::mt19937 random(seed);
    // Rounded up to whole bytes: 13 pixels of 1-bit grey take 2 bytes, 13 of RGB at depth 8 take
    // 39.
    const size_t row_bytes = (size_t{f.width} * channels_of(f.colour) * f.depth + 7) / 8;
    std::vector<std::vector<uint8_t>> rows(f.height, std::vector<uint8_t>(row_bytes));
    for (uint32_t y = 0; y < f.height; ++y)
        for (size_t i = 0; i < row_bytes; ++i) {
            // Picks a texture for blocks of 3 rows by 5 bytes: 0 is flat 255, 1 a ramp that wraps
            // at 256, 2 and 3 random bytes. In the top row bytes 0 to 4 are flat and bytes 5 to 9
            // climb 35, 42, 49 and so on. At depth 1 the unused bits at a row's end are filled
            // too.
            const uint32_t kind = (y / 3 + static_cast<uint32_t>(i) / 5) % 4;
            rows[y][i] = static_cast<uint8_t>(kind == 0 ? 255 : kind == 1 ? (i * 7 + y * 3) : random());
        }
    return libpng_file(std::move(rows), [&](png_structp png, png_infop info) {
        png_set_compression_buffer_size(png, f.chunk);
        png_set_IHDR(png, info, f.width, f.height, f.depth, f.colour,
                     f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, f.filters);
        if (f.transparent) {
            png_color_16 trns {};
            // Names full white as the transparent colour, a value the flat blocks are sure to
            // contain.
            trns.red = trns.green = trns.blue = trns.gray = 255;
            png_set_tRNS(png, info, nullptr, 0, &trns);
        }
    });
}

// What libpng itself makes of the file, as the reading outside the direct
// path has it: 1-bit grey as its bits (ink set), the rest widened to RGBA,
// laid over white and weighed to grey.
PageImage libpng_reading(const std::string& bytes)
{
    MemoryIn in(bytes);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    PageImage image;
    // Both are declared ahead of the setjmp, so they are still in scope when an error jumps back,
    // and are freed on return.
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        ADD_FAILURE() << "libpng failed reading the fixture";
        png_destroy_read_struct(&png, &info, nullptr);
        return {};
    }
    png_init_io(png, in.file);
    png_read_info(png, info);
    const uint32_t w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // A tRNS chunk takes 1-bit grey out of the bi-level case, since its pixels then have alpha to
    // be laid over white.
    const bool bilevel = png_get_bit_depth(png, info) == 1 && png_get_color_type(png, info) == PNG_COLOR_TYPE_GRAY &&
                         !png_get_valid(png, info, PNG_INFO_tRNS);
    // Together these bring every other kind to four bytes a pixel: low depths and tRNS are
    // expanded, 16 bits cut to 8, grey repeated into three channels. The opaque alpha is added
    // only where the file has none.
    if (!bilevel) {
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    // Must follow the transformations above: only after it does png_get_rowbytes give the size of
    // the converted rows, by which the buffer is laid out.
    png_read_update_info(png, info);
    const size_t row_bytes = png_get_rowbytes(png, info);
    pixels.resize(row_bytes * h);
    rows.resize(h);
    for (uint32_t y = 0; y < h; ++y) rows[y] = pixels.data() + y * row_bytes;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    if (bilevel) {
        image.bilevel = Bitmap(w, h);
        // In PNG grey a 1 is white, so a clear bit becomes ink; pixel 10 is bit 5 of byte 1. Only
        // pixels inside the width are looked at, so stray bits after a row's end are left out of
        // the expected page.
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                if (!((rows[y][x / 8] >> (7 - x % 8)) & 1)) image.bilevel.set_ink(x, y);
        return image;
    }
    image.grey_source = true;
    image.grey = Greymap(w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t* p = rows[y] + size_t{x} * 4;
            image.grey.row(y)[x] = static_cast<uint8_t>(grey_over_white(p[0], p[1], p[2], p[3]));
        }
    return image;
}

DirectPng direct_reading(const std::string& bytes, PageImage* image)
{
    PageSink sink(image);
    // The page is committed only if the whole file was read; for a declined file the commit is
    // never called.
    const DirectPng result =
        read_png_direct(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &sink);
    if (result == DirectPng::read) sink.commit();
    return result;
}

void expect_same_page(const PageImage& got, const PageImage& want, const std::string& label)
{
    // A fatal failure here leaves only this helper, not the test that called it. The part of the
    // image that does not apply is compared too, so both readings must leave it alike.
    ASSERT_EQ(got.grey_source, want.grey_source) << label;
    EXPECT_EQ(got.grey.width, want.grey.width) << label;
    EXPECT_EQ(got.grey.grey, want.grey.grey) << label;
    EXPECT_EQ(got.bilevel.width, want.bilevel.width) << label;
    EXPECT_EQ(got.bilevel.bits, want.bilevel.bits) << label;
}

TEST(PngDirect, EveryFilterAndKindReadsAsLibpngReadsIt)
{
    const int filters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB,  PNG_FILTER_UP,
                           PNG_FILTER_AVG,  PNG_FILTER_PAETH, PNG_ALL_FILTERS};
    const struct { int colour, depth; } kinds[] = {
        {PNG_COLOR_TYPE_GRAY, 8}, {PNG_COLOR_TYPE_GRAY, 1}, {PNG_COLOR_TYPE_RGB, 8}, {PNG_COLOR_TYPE_RGB_ALPHA, 8}};
    // Counts up with each file and also picks the chunk size: odd seeds write 8192-byte chunks,
    // even ones 61. With five widths per filter the parity shifts from one filter to the next, so
    // each width meets both sizes.
    uint32_t seed = 1;
    for (const auto& kind : kinds)
        for (int filter : filters)
            for (uint32_t width : {1u, 2u, 13u, 64u, 301u}) {
                // A small IDAT size splits the data over many chunks.
                const Fixture f {width, 23, kind.colour, kind.depth, filter, seed % 2 ? 8192u : 61u};
                const std::string label = "colour " + std::to_string(kind.colour) + " depth " +
                                          std::to_string(kind.depth) + " filter " + std::to_string(filter) +
                                          " width " + std::to_string(width);
                const std::string bytes = png_of(f, seed++);
                PageImage got;
                ASSERT_EQ(direct_reading(bytes, &got), DirectPng::read) << label;
                expect_same_page(got, libpng_reading(bytes), label);
                // Needed because an ASSERT inside expect_same_page cannot end this test by itself.
                if (HasFatalFailure()) return;
            }
}

// Flips one byte of the chunk named `type` (its data, or its checksum).
std::string damaged(std::string bytes, const char* type, size_t into)
{
    // Data starts four bytes past the type's name, and `into` counts from there. IHDR has 13 data
    // bytes, so 13 hits the first byte of its checksum, while 8 in IDAT changes a data byte that
    // the checksum then no longer fits. If the name is not found, the bytes come back unchanged.
    const size_t at = bytes.find(type);
    if (at != std::string::npos && at + 4 + into < bytes.size()) bytes[at + 4 + into] ^= 0x21;
    return bytes;
}

TEST(PngDirect, OtherKindsAndDamageAreLeftToLibpng)
{
    const Fixture plain {40, 30, PNG_COLOR_TYPE_GRAY, 8, PNG_ALL_FILTERS};
    const std::string good = png_of(plain, 7);
    Fixture interlaced = plain, transparent = plain, deep = plain;
    interlaced.interlaced = true;
    transparent.transparent = true;
    deep.depth = 16;
    std::string truncated = good.substr(0, good.size() / 2);
    std::string unknown_critical = good;
    // Offset 33 is just behind IHDR: 8 bytes of signature, then 4 of length, 4 of type, 13 of data
    // and 4 of checksum. The capital first letter marks the chunk as critical, and the explicit
    // length 12 keeps the zero bytes in the string.
    unknown_critical.insert(33, std::string("\0\0\0\0QXYZ\0\0\0\0", 12));
    const struct { const char* label; std::string bytes; bool libpng_reads; } cases[] = {
        {"interlaced", png_of(interlaced, 7), true},
        {"tRNS", png_of(transparent, 7), true},
        {"16-bit", png_of(deep, 7), true},
        {"IDAT checksum", damaged(good, "IDAT", 8), false},
        {"IHDR checksum", damaged(good, "IHDR", 13), false},
        {"cut in its data", truncated, false},
        {"an unknown critical chunk", unknown_critical, false},
        {"no signature", "\x89PNG", false},
    };
    for (const auto& c : cases) {
        PageImage got;
        EXPECT_EQ(direct_reading(c.bytes, &got), DirectPng::declined) << c.label;
        // The whole reading then gives libpng's verdict.
        MemoryIn in(c.bytes);
        PageImage image;
        std::string error;
        // The same bytes through the full reader: kinds that the direct path merely does not take
        // must still read and match libpng's page, while damaged files must fail here too.
        EXPECT_EQ(read_png_image(in.file, &image, &error), c.libpng_reads) << c.label << ": " << error;
        if (c.libpng_reads) expect_same_page(image, libpng_reading(c.bytes), c.label);
    }
}

TEST(PngDirect, ARowOfAnUnknownFilterIsLeftToLibpng)
{
    // A one-row, one-pixel grey file with filter byte 5, deflated stored.
    const uint8_t rows[] = {5, 0x80};
    // The zlib header, followed by one stored block: 01 marks it as the last, then come the length
    // 2 and its complement, low bytes first.
    std::string idat = "\x78\x01";
    idat += std::string("\x01\x02\x00\xFD\xFF", 5);
    idat.append(reinterpret_cast<const char*>(rows), 2);
    // The Adler-32 of the two row bytes. The low sum is 1 + 5 + 128 = 134, the high one adds up
    // the running sums, 6 + 134 = 140. It has to be right, so that the filter byte stays the only
    // reason to refuse the file.
    const uint32_t adler = ((1 + 5 + 1 + 5 + 0x80) % 65521) << 16 | ((1 + 5 + 0x80) % 65521);
    for (int s = 24; s >= 0; s -= 8) idat += static_cast<char>(adler >> s);
    // Builds a whole chunk: length, type, data, checksum, with both numbers high byte first. The
    // length counts the data alone, but the checksum covers the type as well, hence the start at
    // offset 4 and the size plus 4.
    auto chunk = [](const std::string& type, const std::string& data) {
        std::string c;
        for (int s = 24; s >= 0; s -= 8) c += static_cast<char>(data.size() >> s);
        c += type + data;
        const uint32_t crc = static_cast<uint32_t>(
            ::crc32(0, reinterpret_cast<const Bytef*>(c.data() + 4), static_cast<uInt>(data.size() + 4)));
        for (int s = 24; s >= 0; s -= 8) c += static_cast<char>(crc >> s);
        return c;
    };
    // IHDR gives width 1, height 1, depth 8, colour type 0 and no interlacing, a kind the direct
    // reading otherwise takes. Explicit lengths are needed as the literals contain zero bytes.
    const std::string file = std::string("\x89PNG\r\n\x1a\n", 8) +
                             chunk("IHDR", std::string("\0\0\0\1\0\0\0\1\x08\0\0\0\0", 13)) +
                             chunk("IDAT", idat) + chunk("IEND", "");
    PageImage got;
    EXPECT_EQ(direct_reading(file, &got), DirectPng::declined);
    MemoryIn in(file);
    std::string error;
    // PNG defines filters 0 to 4 only, so libpng must refuse the row as well.
    EXPECT_FALSE(read_png_image(in.file, &got, &error));
}

}  // namespace
