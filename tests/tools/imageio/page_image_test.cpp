// Grey reading: every grey and colour format hands over the very grey that
// the bi-level reading puts through its threshold, bi-level formats their
// bits as stored, and a grey page is bounded before it is allocated.
#include "tools/imageio/page_image.h"

#include <csetjmp>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>

#include "jpeg_fixture.h"
#include "page_text.h"
#include "peak_memory.h"
#include "scratch_dir.h"
#include "tools/imageio/image_file_io.h"
#include "tools/imageio/output_file.h"
#include "tools/imageio/page_limits.h"
#include "tools/imageio/png_io.h"
#include "tools/imageio/pnm.h"
#include "tools/imageio/tiff_io.h"

namespace {

// Neither size is round, so edges get used. A row of 37 four-bit samples takes 148 bits, thus 19
// bytes with half of the last one unused, and 23 rows do not divide evenly into the TIFF strips of
// 5.
constexpr uint32_t kWidth = 37, kHeight = 23;

// Samples of every value, in a pattern that is not the same row to row.
std::vector<uint16_t> samples(uint32_t count, uint32_t most, uint32_t seed)
{
    std::vector<uint16_t> out(count);
    // Unsigned arithmetic wraps here by design, and the same seed gives the same samples on each
    // run, so a failing case can be repeated.
    uint32_t state = seed * 2654435761u + 7;
    for (uint32_t i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        // The low eight bits of such a generator repeat after short periods, so they are shifted
        // out before the remainder is taken. The remainder is by most + 1 so that `most` itself
        // can occur: with most = 7 the values run from 0 to 7.
        out[i] = static_cast<uint16_t>((state >> 8) % (most + 1));
    }
    return out;
}

// `kind` is the digit after the P, and `channels` must agree with it: 1 for greymaps, 3 for
// colour. `s` must hold at least 851 values (37 x 23) for each channel, none above `maxval`;
// values past those needed are ignored.
std::string pnm_of(char kind, uint32_t channels, uint32_t maxval, const std::vector<uint16_t>& s)
{
    // The comment line stands between the magic number and the sizes, so a reader has to skip it
    // before it can parse the width.
    std::string text = std::string("P") + kind + "\n# a comment\n" + std::to_string(kWidth) + " " +
                       std::to_string(kHeight) + "\n" + std::to_string(maxval) + "\n";
    for (size_t i = 0; i < size_t{kWidth} * kHeight * channels; ++i) {
        // Kinds 2 and 3 are decimal text, broken into lines of twelve numbers. The others are raw:
        // one byte a sample up to maxval 255, above that two bytes with the high one first, so
        // 0x1234 goes out as 0x12, 0x34.
        if (kind == '2' || kind == '3')
            text += std::to_string(s[i]) + (i % 12 == 11 ? "\n" : " ");
        else if (maxval > 255)
            text += std::string{char(s[i] >> 8), char(s[i] & 0xFF)};
        else
            text += char(s[i]);
    }
    return text;
}

// A PNG of the given kind through libpng, rows of `row_bytes` from `s`.
std::string png_of(int colour, int depth, bool interlaced, const std::vector<uint16_t>& s, bool palette_alpha = false)
{
    MemoryOut out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point. The empty string returned then is
    // what the threshold test checks for before it reads a fixture.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng failed writing the fixture";
        return {};
    }
    png_init_io(png, out.file);
    png_set_IHDR(png, info, kWidth, kHeight, depth, colour, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colour == PNG_COLOR_TYPE_PALETTE) {
        // Sixteen entries cover every four-bit index, so no sample can point outside the palette.
        // Entry 15 is (255, 60, 105) at alpha 240; entry 0 is pure green at alpha 0, which shows
        // only if a reader ignores the alpha.
        png_color colours[16];
        png_byte alphas[16];
        for (int i = 0; i < 16; ++i) {
            colours[i] = {png_byte(i * 17), png_byte(255 - i * 13), png_byte(i * 7)};
            alphas[i] = png_byte(i * 16);
        }
        png_set_PLTE(png, info, colours, 16);
        if (palette_alpha) png_set_tRNS(png, info, alphas, 16, nullptr);
    }
    png_write_info(png, info);
    // Asked of libpng once the header is set, so the count fits the colour type: a palette image
    // has one channel, its index, though each entry has three colours.
    const int channels = png_get_channels(png, info);
    const size_t samples_a_row = size_t{kWidth} * channels;
    std::vector<uint8_t> row(png_get_rowbytes(png, info));
    std::vector<std::vector<uint8_t>> rows(kHeight, row);
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (size_t i = 0; i < samples_a_row; ++i) {
            // Samples are taken in one run, row after row, so `s` needs width x height x channels
            // values.
            const uint16_t v = s[y * samples_a_row + i];
            if (depth == 16) {
                rows[y][2 * i] = uint8_t(v >> 8);
                rows[y][2 * i + 1] = uint8_t(v);
            } else if (depth == 8) {
                rows[y][i] = uint8_t(v);
            } else {
                // Samples below eight bits are packed from the high end of the byte. At depth 4,
                // sample 0 is shifted by 4 and sample 1 by 0, both into byte 0. Since bits are
                // only ever or-ed in, the rows must start at zero and each value must fit its
                // depth.
                rows[y][i * depth / 8] |= uint8_t(v << (8 - depth - i * depth % 8));
            }
        }
    }
    std::vector<png_bytep> pointers(kHeight);
    for (uint32_t y = 0; y < kHeight; ++y) pointers[y] = rows[y].data();
    // Takes whole rows even for an interlaced file: libpng picks the pixels of each Adam7 pass out
    // of them itself.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out.bytes();
}

// Writes a TIFF to `file` and returns its bytes, so that TIFF cases can stand in the same table as
// those built in memory. The result is empty if the file could not be opened for writing.
std::string tiff_of(const std::string& file, uint16_t samples_a_pixel, uint16_t photometric, uint16_t orientation,
                    const std::vector<uint16_t>& s)
{
    TIFF* tiff = TIFFOpen(file.c_str(), "w");
    if (tiff == nullptr) return {};
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples_a_pixel);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Only the tag differs between orientations; the rows are written in the same order. Turning a
    // bottom-up page is thus left to the reader.
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // 23 rows make four full strips and a last one of 3 rows, so a short final strip is covered
    // too.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 5);
    // The second sample has to be declared as alpha that is not multiplied into the grey; without
    // the tag a reader could not know what it means.
    if (samples_a_pixel == 2) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    std::vector<uint8_t> row(size_t{kWidth} * samples_a_pixel);
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(s[y * row.size() + i]);
        // Rows must go in order from the top, because compressed strips cannot be written at
        // random.
        TIFFWriteScanline(tiff, row.data(), y, 0);
    }
    // Closing writes out the last strip and the directory, so it has to come before the file is
    // read back.
    TIFFClose(tiff);
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using PageImageTest = ScratchDir;

TEST_F(PageImageTest, GreyReadingGivesTheGreyTheThresholdReadingUses)
{
    const uint32_t pixels = kWidth * kHeight;
    // 3404 values, enough for four channels. Cases with fewer channels use the front part of the
    // same run.
    const auto eight = samples(pixels * 4, 255, 1);
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"PGM P5", pnm_of('5', 1, 255, eight)},
        {"PGM P2, maxval 1000", pnm_of('2', 1, 1000, samples(pixels, 1000, 2))},
        {"PGM P5, 16 bits", pnm_of('5', 1, 65535, samples(pixels, 65535, 3))},
        {"PPM P6", pnm_of('6', 3, 255, eight)},
        {"PPM P3, maxval 7", pnm_of('3', 3, 7, samples(pixels * 3, 7, 4))},
        {"PNG grey", png_of(PNG_COLOR_TYPE_GRAY, 8, false, eight)},
        {"PNG 4-bit grey", png_of(PNG_COLOR_TYPE_GRAY, 4, false, samples(pixels, 15, 5))},
        {"PNG grey and alpha, interlaced", png_of(PNG_COLOR_TYPE_GRAY_ALPHA, 8, true, eight)},
        {"PNG 16-bit RGB", png_of(PNG_COLOR_TYPE_RGB, 16, false, samples(pixels * 3, 65535, 6))},
        {"PNG RGBA, interlaced", png_of(PNG_COLOR_TYPE_RGB_ALPHA, 8, true, eight)},
        {"PNG palette with alpha", png_of(PNG_COLOR_TYPE_PALETTE, 4, false, samples(pixels, 15, 7), true)},
        {"TIFF grey", tiff_of(path("g.tif"), 1, PHOTOMETRIC_MINISBLACK, ORIENTATION_TOPLEFT, eight)},
        {"TIFF grey and alpha, bottom up", tiff_of(path("ga.tif"), 2, PHOTOMETRIC_MINISBLACK, ORIENTATION_BOTLEFT, eight)},
        {"TIFF RGB", tiff_of(path("rgb.tif"), 3, PHOTOMETRIC_RGB, ORIENTATION_TOPLEFT, eight)},
        {"JPEG", jpeg_of(kWidth, kHeight, smooth_channel(kWidth, kHeight))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.bytes.empty());
        spill(path("page"), c.bytes);
        PageImage image;
        PageFormat format = PageFormat::unknown;
        std::string error;
        ASSERT_TRUE(read_page_image(path("page"), ImageRows::detect, &image, &format, nullptr, &error)) << error;
        // The checks below rest on this: with a grey source the page is in `grey`, and `bilevel`
        // stays empty.
        ASSERT_TRUE(image.grey_source);
        EXPECT_EQ(image.bilevel.bits.size(), 0u);
        ASSERT_EQ(image.grey.width, kWidth);
        ASSERT_EQ(image.grey.height, kHeight);
        uint32_t greys = 0;  // the fixture must exercise many greys
        std::vector<bool> seen(256);
        // Adds 1 the first time a grey value turns up and 0 after that; the comma expression marks
        // the value as seen and yields the 1.
        for (const uint8_t g : image.grey.grey) greys += seen[g] ? 0 : (seen[g] = true, 1);
        // The four-bit grey and the palette can give at most 16 greys, so the bound has to stay
        // under that.
        EXPECT_GT(greys, 12u);
        // The two ends and both sides of the middle are included, where a comparison off by one
        // would show. At 0 no grey lies below the threshold, so the page has no ink; at 255
        // everything but pure white is ink.
        for (const int threshold : {0, 1, 64, 128, 129, 200, 255}) {
            Bitmap page;
            PageFormat bilevel_format = PageFormat::unknown;
            ASSERT_TRUE(read_page_as(path("page"), ImageRows::detect, &page, uint8_t(threshold), &bilevel_format,
                                     nullptr, &error));
            EXPECT_EQ(bilevel_format, format);
            // Two routes from the grey page must meet the direct bi-level reading bit for bit:
            // thresholding the greymap itself, and page_bilevel, which starts from the whole
            // image.
            EXPECT_EQ(page.bits, threshold_grey(image.grey, uint8_t(threshold)).bits) << threshold;
            EXPECT_EQ(page.bits, page_bilevel(image, uint8_t(threshold)).bits) << threshold;
        }
    }
}

// The grey itself, worked out by hand: maxval scaling, luminance, alpha
// over white.
TEST_F(PageImageTest, GreyIsScaledWeighedAndLaidOverWhite)
{
    // 500 of 1000 is 127.5 and rounds up to 128. Pure red, green and blue weigh 0.299, 0.587 and
    // 0.114 of 255: 76.2, 149.7 and 29.1, rounded to 76, 150 and 29.
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<uint8_t> want;
    } cases[] = {
        {"maxval 1000", "P2 3 1 1000 0 500 1000", {0, 128, 255}},
        {"maxval 1", "P2 2 1 1 0 1", {0, 255}},
        {"colour by luminance", "P3 3 1 255 255 0 0 0 255 0 0 0 255", {76, 150, 29}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        spill(path("page"), c.bytes);
        PageImage image;
        std::string error;
        ASSERT_TRUE(read_page_image(path("page"), ImageRows::detect, &image, nullptr, nullptr, &error)) << error;
        EXPECT_EQ(image.grey.grey, c.want);
    }
    // Black at alpha 128 over white: (255 * 127 + 127) / 255.
    std::vector<uint16_t> grey_alpha(kWidth * kHeight * 2, 0);
    // Samples alternate grey and alpha, so index 1 is the alpha of the first pixel; all other
    // pixels stay black at alpha 0. The sum is 32512 / 255, which integer division cuts to 127.
    grey_alpha[1] = 128;
    spill(path("alpha.png"), png_of(PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, grey_alpha));
    PageImage image;
    std::string error;
    ASSERT_TRUE(read_page_image(path("alpha.png"), ImageRows::detect, &image, nullptr, nullptr, &error)) << error;
    EXPECT_EQ(image.grey.at(0, 0), 127);
    EXPECT_EQ(image.grey.at(1, 0), 255);  // alpha 0: the paper
}

TEST_F(PageImageTest, BiLevelFilesGiveTheirBitsAsStored)
{
    // 61 pixels leave three padding bits in the last byte of each row, so the comparison of whole
    // bytes below covers the padding as well.
    const Bitmap page = noisy_page(61, 19, 4);
    // The writers differ in their parameters; lambdas that capture nothing turn into plain
    // function pointers and so fit one signature.
    struct {
        const char* what;
        bool (*write)(const Bitmap&, FILE*, std::string*);
    } writers[] = {
        {"PBM", write_pbm},
        {"PNG", write_png},
        {"TIFF", [](const Bitmap& p, FILE* f, std::string* e) { return write_tiff(p, f, true, e); }},
        {"image file", [](const Bitmap& p, FILE* f, std::string* e) { return write_image_file(p, true, f, e); }},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.what);
        OutputFile out;
        std::string error;
        ASSERT_TRUE(out.open(path("page"), &error));
        ASSERT_TRUE(w.write(page, out.stream(), &error)) << error;
        // The page must be committed before it is read: until then its content is only in the
        // temporary file, and from the second round on the name still holds the previous writer's
        // page.
        ASSERT_TRUE(out.commit(&error));
        PageImage image;
        bool coded = false;
        ASSERT_TRUE(read_page_image(path("page"), ImageRows::detect, &image, nullptr, &coded, &error)) << error;
        EXPECT_FALSE(image.grey_source);
        EXPECT_EQ(image.grey.grey.size(), 0u);
        Bitmap want;
        ASSERT_TRUE(read_page(path("page"), &want, 128, &error)) << error;
        EXPECT_EQ(image.bilevel.bits, want.bits);
        EXPECT_EQ(page_bilevel(image, 7).bits, want.bits);  // the threshold leaves bi-level pages alone
    }
}

// One-bit tiles go through libtiff's RGBA reading, and come out bi-level.
TEST_F(PageImageTest, OneBitTiledTiffStaysBiLevel)
{
    // 48 is three tiles across, but 40 rows fill only two and a half tiles down, so the last row
    // of tiles is half empty.
    const Bitmap page = noisy_page(48, 40, 9);
    TIFF* tiff = TIFFOpen(path("tiled.tif").c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    // With white as zero a set bit is ink, so the tile bits can be set straight from page.ink.
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 16);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, 16);
    // One tile: 16 pixels are 2 bytes a row, for 16 rows.
    std::vector<uint8_t> tile(2 * 16);
    for (uint32_t ty = 0; ty < page.height; ty += 16)
        for (uint32_t tx = 0; tx < page.width; tx += 16) {
            // The buffer is shared by all tiles and bits are only added to it, so ink of the
            // previous tile would otherwise remain.
            std::fill(tile.begin(), tile.end(), 0);
            // Stops at the page's last row; the tile rows below stay zero. Pixel 10 of a tile row
            // goes to its second byte as 0x80 >> 2, which is 0x20.
            for (uint32_t y = 0; y < 16 && ty + y < page.height; ++y)
                for (uint32_t x = 0; x < 16; ++x)
                    if (page.ink(tx + x, ty + y)) tile[y * 2 + x / 8] |= uint8_t(0x80 >> (x % 8));
            ASSERT_GE(TIFFWriteTile(tiff, tile.data(), tx, ty, 0, 0), 0);
        }
    TIFFClose(tiff);
    PageImage image;
    std::string error;
    ASSERT_TRUE(read_page_image(path("tiled.tif"), ImageRows::detect, &image, nullptr, nullptr, &error)) << error;
    EXPECT_FALSE(image.grey_source);
    EXPECT_EQ(image.bilevel.bits, page.bits);
}

// A grey page is held at a byte a pixel: beyond kMostColourPixels it is
// refused before anything is allocated, where the bi-level reading of the
// same file (an eighth of the memory) may go on.
TEST_F(PageImageTest, GreyBeyondItsBoundIsRefusedBeforeAllocating)
{
    // 134,234,112 pixels, just over 128 MB at a byte each. The assertion below stops the build if
    // the bound is ever raised past this size, since the test would then prove nothing.
    const uint32_t width = 16384, height = 8193;
    static_assert(uint64_t{16384} * 8193 > kMostColourPixels);
    const std::string header = "P5\n16384 8193\n255\n";
    spill(path("big.pgm"), header);
    // Extends the file to its full claimed length without writing the pixels, which read as zeros.
    // The refusal can therefore not come from a file that is too short.
    ASSERT_EQ(::truncate(path("big.pgm").c_str(), static_cast<off_t>(header.size() + uint64_t{width} * height)), 0);
    std::string error;
    bool read = true;
    // The call runs in a forked child, so what it stores in `read` and `error` never reaches this
    // process. That is why the same reading is repeated below for its result and message.
    const uint32_t grown = peak_growth_mb([&] {
        PageImage image;
        read = read_page_image(path("big.pgm"), ImageRows::detect, &image, nullptr, nullptr, &error);
    });
    // Far below the 128 MB a greymap of this size needs. The 255 returned when the measuring fails
    // also breaks the limit, so it cannot pass for a small growth.
    EXPECT_LT(grown, 16u);
    PageImage image;
    EXPECT_FALSE(read_page_image(path("big.pgm"), ImageRows::detect, &image, nullptr, nullptr, &error));
    EXPECT_EQ(error, path("big.pgm") + ": image too large for grey reading (16384 x 8193)");
}

// At threshold 128 the value 127 is ink and 128 is paper. Row 1 is never filled in and must come
// out as paper. Eleven pixels take two bytes, so the last check looks at the five unused bits of
// the second.
TEST(ThresholdGrey, InkBelowTheThresholdPaddingClear)
{
    Greymap grey(11, 2);
    const uint8_t values[11] = {0, 127, 128, 129, 255, 10, 200, 127, 128, 0, 0};
    for (uint32_t x = 0; x < 11; ++x) grey.row(0)[x] = values[x];
    const Bitmap page = threshold_grey(grey, 128);
    EXPECT_EQ(text_from_page(page), (std::vector<std::string>{"XX...X.X.XX", "..........."}));
    EXPECT_EQ(page.row(0)[1] & ~page.last_byte_mask(), 0);
}

}  // namespace
