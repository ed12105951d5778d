/*
 * Checks read_tiff and write_tiff against libtiff used directly, so that a mistake shared by the
 * two cannot cancel itself out. Pages that libtiff writes in known codings must come back from
 * read_tiff bit for bit, and files from write_tiff are decoded by libtiff and compared row by row.
 * Further cases cover the grey threshold, input that must fail with a message, and output that
 * cannot be written.
 */
#include "tools/imageio/tiff_io.h"

#include <cstring>
#include <tiffio.h>

#include "page_text.h"
#include "scratch_dir.h"

namespace {

using TiffIoTest = ScratchDir;

// One way to store a bi-level page. photometric also decides whether the bits are inverted, and
// name serves failure messages only. fill_order comes last so that table rows can leave it out.
struct TiffFixture {
    uint16_t compression;
    uint16_t photometric;
    bool tiled;
    const char* name;
    uint16_t fill_order = FILLORDER_MSB2LSB;
};

// Writes a bi-level TIFF with libtiff alone, in the given coding.
void write_with_libtiff(const std::string& file, const Bitmap& page, const TiffFixture& f)
{
    TIFF* tiff = TIFFOpen(file.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, f.photometric);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, f.compression);
    TIFFSetField(tiff, TIFFTAG_FILLORDER, f.fill_order);
    // A set bit in Bitmap is ink, as min-is-white stores it; under min-is-black 0 is black, so the
    // bits must be flipped to show the same page.
    const bool invert = f.photometric == PHOTOMETRIC_MINISBLACK;
    if (f.tiled) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, 16);
        std::vector<uint8_t> tile(2 * 16);
        for (uint32_t ty = 0; ty < page.height; ty += 16)
            for (uint32_t tx = 0; tx < page.width; tx += 16) {
                // Edge tiles reach past the page: 45 pixels across leave 13 of 16 in the last
                // column. The loop below sets or clears each pixel on the page, so this fill
                // matters only for the rest, which it makes white.
                std::fill(tile.begin(), tile.end(), invert ? 0xFF : 0);
                for (uint32_t y = 0; y < 16 && ty + y < page.height; ++y)
                    for (uint32_t x = 0; x < 16 && tx + x < page.width; ++x)
                        if (page.ink(tx + x, ty + y) != invert) tile[y * 2 + x / 8] |= uint8_t(0x80 >> (x % 8));
                        else tile[y * 2 + x / 8] &= uint8_t(~(0x80 >> (x % 8)));
                ASSERT_GE(TIFFWriteEncodedTile(tiff, TIFFComputeTile(tiff, tx, ty, 0, 0), tile.data(), tile.size()), 0);
            }
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 5);
        std::vector<uint8_t> row(page.stride);
        for (uint32_t y = 0; y < page.height; ++y) {
            // Whole bytes are flipped, spare bits after the last pixel included. The caller
            // compares all of bits, so read_tiff must restore those too.
            for (uint32_t i = 0; i < page.stride; ++i) row[i] = invert ? uint8_t(~page.row(y)[i]) : page.row(y)[i];
            ASSERT_GE(TIFFWriteScanline(tiff, row.data(), y, 0), 0);
        }
    }
    TIFFClose(tiff);
}

TEST_F(TiffIoTest, ReadsEveryBiLevelCodingLibtiffWrites)
{
    const TiffFixture fixtures[] = {
        {COMPRESSION_CCITTRLE, PHOTOMETRIC_MINISWHITE, false, "compression 2"},
        {COMPRESSION_CCITTFAX3, PHOTOMETRIC_MINISWHITE, false, "group 3"},
        {COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, false, "group 4"},
        {COMPRESSION_LZW, PHOTOMETRIC_MINISBLACK, false, "lzw, min-is-black"},
        {COMPRESSION_PACKBITS, PHOTOMETRIC_MINISWHITE, false, "packbits"},
        {COMPRESSION_NONE, PHOTOMETRIC_MINISWHITE, true, "tiled"},
        {COMPRESSION_ADOBE_DEFLATE, PHOTOMETRIC_MINISBLACK, true, "tiled deflate, min-is-black"},
        {COMPRESSION_CCITTFAX3, PHOTOMETRIC_MINISWHITE, false, "group 3, least significant bit first",
         FILLORDER_LSB2MSB},
        {COMPRESSION_NONE, PHOTOMETRIC_MINISWHITE, false, "none, least significant bit first", FILLORDER_LSB2MSB},
    };
    // Neither side is a multiple of 8, 16 or the 5 rows of a strip, so partial bytes, tiles and
    // strips all occur: 37 rows make seven full strips and one of 2.
    const Bitmap page = noisy_page(45, 37, 9);
    for (const TiffFixture& f : fixtures) {
        write_with_libtiff(path("in.tif"), page, f);
        Bitmap back;
        std::string error;
        ASSERT_TRUE(read_tiff(path("in.tif"), &back, 128, &error)) << f.name << ": " << error;
        EXPECT_EQ(back.width, page.width) << f.name;
        EXPECT_EQ(back.bits, page.bits) << f.name;
    }
}

TEST_F(TiffIoTest, WrittenFilesAreCompressionTwoOrNoneAndDecodeAlike)
{
    const Bitmap page = noisy_page(1700, 40, 4);
    for (bool compress : {true, false}) {
        std::string error;
        ASSERT_TRUE(write_tiff(page, path("out.tif"), compress, &error)) << error;
        TIFF* tiff = TIFFOpen(path("out.tif").c_str(), "r");
        ASSERT_NE(tiff, nullptr);
        uint16_t compression = 0, photometric = 0;
        TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
        TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
        EXPECT_EQ(compression, compress ? COMPRESSION_CCITTRLE : COMPRESSION_NONE);
        EXPECT_EQ(photometric, PHOTOMETRIC_MINISWHITE);
        std::vector<uint8_t> row(page.stride);
        for (uint32_t y = 0; y < page.height; ++y) {
            ASSERT_GE(TIFFReadScanline(tiff, row.data(), y, 0), 0);
            // Rows compare without flipping because min-is-white is expected above.
            ASSERT_EQ(0, std::memcmp(row.data(), page.row(y), page.stride)) << "row " << y;
        }
        TIFFClose(tiff);
        // The second pass replaces the first file, so one name is right both times; another would
        // be a leftover temporary.
        EXPECT_EQ(entries(), std::vector<std::string>{"out.tif"});
    }
}

TEST_F(TiffIoTest, GreyGoesThroughTheThreshold)
{
    TIFF* tiff = TIFFOpen(path("grey.tif").c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 4);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    // A value below the threshold is ink: at 128, 127 is ink and 128 is not; at 1, only 0 is.
    uint8_t row[4] = {0, 127, 128, 255};
    TIFFWriteScanline(tiff, row, 0, 0);
    TIFFClose(tiff);
    Bitmap page;
    std::string error;
    ASSERT_TRUE(read_tiff(path("grey.tif"), &page, 128, &error)) << error;
    EXPECT_EQ(text_from_page(page), (std::vector<std::string>{"XX.."}));
    ASSERT_TRUE(read_tiff(path("grey.tif"), &page, 1, &error)) << error;
    EXPECT_EQ(text_from_page(page), (std::vector<std::string>{"X..."}));
}

TEST_F(TiffIoTest, DamagedOrMissingInputFailsWithAMessageAndPrintsNothing)
{
    std::string error;
    ASSERT_TRUE(write_tiff(noisy_page(300, 300, 2), path("good.tif"), true, &error));
    const std::string good = slurp(path("good.tif"));
    // Among these are an empty file, the first 100 bytes of a good one, and a one-pixel PBM, an
    // image but no TIFF.
    const std::string cases[] = {"", "II*\0", good.substr(0, 100), "MM\0*\0\0\0\x08garbage", "P4 1 1\n\x80"};
    int i = 0;
    for (const std::string& bytes : cases) {
        const std::string file = path("bad" + std::to_string(i++) + ".tif");
        spill(file, bytes);
        Bitmap page;
        // libtiff's default handlers print to stderr, so an empty capture shows they were kept
        // quiet. GetCapturedStderr must end each capture before the next begins.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(read_tiff(file, &page, 128, &error)) << i;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_FALSE(error.empty()) << i;
        EXPECT_EQ(page.width, 0u);
    }
    Bitmap page;
    EXPECT_FALSE(read_tiff(path("missing.tif"), &page, 128, &error));
    EXPECT_NE(error.find("missing.tif"), std::string::npos);
}

TEST_F(TiffIoTest, UnwritableOutputLeavesNothing)
{
    std::string error;
    // The parent folders do not exist and must not be created: the listing at the end would show
    // them, as it would a file for the page without pixels.
    EXPECT_FALSE(write_tiff(noisy_page(8, 8, 1), path("no/such/out.tif"), true, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(write_tiff(Bitmap(0, 0), path("empty.tif"), true, &error));
    EXPECT_TRUE(entries().empty());
}

}  // namespace
