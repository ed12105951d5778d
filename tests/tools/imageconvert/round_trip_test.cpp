// Conversions that must give back every pixel: through the program itself.
#include <png.h>
#include <tiffio.h>

#include <cstring>

#include "tests/tools/imageio/page_text.h"
#include "program_run.h"
#include "tools/imageio/image_file_io.h"
#include "tools/imageio/png_io.h"
#include "tools/imageio/pnm.h"

namespace {

using RoundTripTest = ConvertProgramTest;

// Takes a full path, since a free function cannot reach the fixture's folder. ASSERT macros need a
// void function, so a file that does not open is recorded with EXPECT and an empty page is
// returned, which the caller's own comparisons then see.
Bitmap read_pbm_file(const std::string& file)
{
    FILE* in = std::fopen(file.c_str(), "rb");
    Bitmap page;
    std::string error;
    EXPECT_NE(in, nullptr) << file;
    if (in == nullptr) return page;
    EXPECT_TRUE(read_pnm(in, &page, 128, &error)) << error;
    std::fclose(in);
    return page;
}

void write_pbm_file(const std::string& file, const Bitmap& page)
{
    FILE* out = std::fopen(file.c_str(), "wb");
    std::string error;
    ASSERT_TRUE(write_pbm(page, out, &error));
    std::fclose(out);
}

TEST_F(RoundTripTest, PbmToCodedImageFileAndBackIsByteIdentical)
{
    // 1704 pixels are exactly 213 bytes, so no padding is added to the row and the page can come
    // back identical without --width.
    const Bitmap page = noisy_page(1704, 400, 11);
    write_pbm_file(path("page.pbm"), page);
    for (const char* rows : {"", "--raw"}) {
        ASSERT_EQ(run(std::string(rows) + " page.pbm page.img").status, 0);
        // The way back is the same command for coded and raw rows: nothing on the command line
        // says which form page.img holds.
        ASSERT_EQ(run("page.img back.pbm").status, 0);
        EXPECT_EQ(slurp(path("back.pbm")), slurp(path("page.pbm"))) << rows;
    }
    // Exactly these three names may remain, so a temporary file left by any of the four runs would
    // fail the test.
    EXPECT_EQ(entries(), (std::vector<std::string>{"back.pbm", "page.img", "page.pbm"}));
}

TEST_F(RoundTripTest, WidthOutsideWholeBytesComesBackWithWidth)
{
    // 1701 is 212 x 8 + 5, so the last of the 213 bytes in a row holds 5 pixels of the page and 3
    // of padding.
    const Bitmap page = noisy_page(1701, 30, 2);
    write_pbm_file(path("page.pbm"), page);
    ASSERT_EQ(run("page.pbm page.img").status, 0);
    ASSERT_EQ(run("page.img wide.pbm").status, 0);
    const Bitmap wide = read_pbm_file(path("wide.pbm"));
    EXPECT_EQ(wide.width, 1704u);  // whole bytes, the three extra pixels white
    // Byte 212 is the last of the row, and 0x07 picks its low three bits, pixels 1701 to 1703. A
    // set bit is ink, so zero means white.
    for (uint32_t y = 0; y < wide.height; ++y) EXPECT_EQ(wide.row(y)[212] & 0x07, 0);
    ASSERT_EQ(run("--width 1701 page.img back.pbm").status, 0);
    EXPECT_EQ(slurp(path("back.pbm")), slurp(path("page.pbm")));
}

// A fax-coded TIFF made by libtiff, to an image file, back to TIFF in
// compression 2, decoded by libtiff again.
TEST_F(RoundTripTest, FaxCodedTiffThroughAnImageFileBackToCompressionTwo)
{
    const Bitmap page = noisy_page(1728, 300, 5);
    for (uint16_t compression : {COMPRESSION_CCITTRLE, COMPRESSION_CCITTFAX3, COMPRESSION_CCITTFAX4}) {
        TIFF* tiff = TIFFOpen(path("scan.tif").c_str(), "w");
        ASSERT_NE(tiff, nullptr);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.height);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        // With white as zero a set bit is ink, as in Bitmap, so rows can be copied in and compared
        // later without inverting them.
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
        // 300 rows at 64 a strip make four full strips and a last one of 44, so the program must
        // join strips and cope with a short one.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 64);
        std::vector<uint8_t> row(page.stride);
        for (uint32_t y = 0; y < page.height; ++y) {
            // libtiff takes a non-const buffer, so it gets a copy and the page stays untouched as
            // the reference for the comparison below.
            std::memcpy(row.data(), page.row(y), page.stride);
            ASSERT_GE(TIFFWriteScanline(tiff, row.data(), y, 0), 0);
        }
        // Closing writes out the last strip and the directory, so it must come before the program
        // opens the file.
        TIFFClose(tiff);

        ASSERT_EQ(run("scan.tif scan.img").status, 0);
        ASSERT_EQ(run("scan.img back.tif").status, 0);
        tiff = TIFFOpen(path("back.tif").c_str(), "r");
        ASSERT_NE(tiff, nullptr);
        uint16_t written_compression = 0;
        uint32_t width = 0, height = 0;
        TIFFGetField(tiff, TIFFTAG_COMPRESSION, &written_compression);
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
        // No compression was asked for, so this checks the default, whichever of the three codings
        // the scan came in.
        EXPECT_EQ(written_compression, COMPRESSION_CCITTRLE);
        EXPECT_EQ(width, page.width);
        EXPECT_EQ(height, page.height);
        for (uint32_t y = 0; y < page.height; ++y) {
            ASSERT_GE(TIFFReadScanline(tiff, row.data(), y, 0), 0);
            ASSERT_EQ(std::memcmp(row.data(), page.row(y), page.stride), 0) << compression << " row " << y;
        }
        TIFFClose(tiff);
    }
    // scan.img is still there from the last round of the loop, the one that began as Group 4.
    ASSERT_EQ(run("--tiff-compression none scan.img plain.tif").status, 0);
    TIFF* tiff = TIFFOpen(path("plain.tif").c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    uint16_t compression = 0;
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
    EXPECT_EQ(compression, COMPRESSION_NONE);
    TIFFClose(tiff);
}

// PNG to an image file and back; the PNG written is read with libpng
// directly, so our reader is not the only judge.
TEST_F(RoundTripTest, PngBothWays)
{
    const Bitmap page = noisy_page(800, 120, 6);
    FILE* out = std::fopen(path("scan.png").c_str(), "wb");
    std::string error;
    ASSERT_TRUE(write_png(page, out, &error));
    std::fclose(out);
    ASSERT_EQ(run("scan.png scan.img").status, 0);
    ASSERT_EQ(run("scan.img back.png").status, 0);

    png_image image;
    std::memset(&image, 0, sizeof image);
    // libpng's simplified reader wants the structure zeroed and the version set before the read
    // begins.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path("back.png").c_str()));
    // The format must be set after the header is read and before the size is computed: one byte a
    // pixel gives 800 x 120 = 96000 bytes.
    image.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> grey(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without gaps, which the index y * width + x below relies
    // on.
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr));
    ASSERT_EQ(image.width, page.width);
    ASSERT_EQ(image.height, page.height);
    for (uint32_t y = 0; y < page.height; ++y)
        for (uint32_t x = 0; x < page.width; ++x)
            ASSERT_EQ(grey[size_t{y} * page.width + x] == 0, page.ink(x, y)) << x << "," << y;
}

// The bundled samples through PNG and back: the coded one gains only the
// closing zero-length record a converted file carries; a name ending .raw
// asks for raw rows.
TEST_F(RoundTripTest, BundledSamplesComeBackByteForByte)
{
    const std::string img = source_path("samples/page.img"), raw = source_path("samples/page.raw");
    ASSERT_EQ(run("'" + img + "' page.png").status, 0);
    ASSERT_EQ(run("page.png page.img").status, 0);
    ASSERT_EQ(run("page.png page.raw").status, 0);
    // A dash has no suffix to choose a format by, so --to raw stands in for the .raw name and must
    // give the same bytes.
    ASSERT_EQ(run("--to raw page.png -", "> piped.raw").status, 0);
    EXPECT_EQ(slurp(path("page.img")), slurp(img) + std::string(4, '\0'));
    EXPECT_EQ(slurp(path("page.raw")), slurp(raw));
    EXPECT_EQ(slurp(path("piped.raw")), slurp(raw));
    // An explicit --coded wins over the .raw suffix, so the result equals page.img and not
    // page.raw.
    ASSERT_EQ(run("--coded page.png coded.raw").status, 0);
    EXPECT_EQ(slurp(path("coded.raw")), slurp(path("page.img")));
}

TEST_F(RoundTripTest, GreyAndColourInputTakeTheThreshold)
{
    // The greys are 0, 100, 150 and 255. The count of 4 keeps the leading zero byte, which would
    // otherwise end the string at once.
    spill(path("grey.pgm"), std::string("P5 4 1 255\n") + std::string("\x00\x64\x96\xFF", 4));
    ASSERT_EQ(run("grey.pgm a.img").status, 0);
    ASSERT_EQ(run("--plain a.img a.pbm").status, 0);
    EXPECT_EQ(slurp(path("a.pbm")), "P1\n8 1\n11000000\n");  // 0 and 100 below 128
    // At 200 the grey 150 turns to ink as well, giving 1110, and --width 4 drops the four padding
    // pixels seen in a.pbm.
    ASSERT_EQ(run("--threshold 200 grey.pgm b.img").status, 0);
    ASSERT_EQ(run("--plain --width 4 b.img b.pbm").status, 0);
    EXPECT_EQ(slurp(path("b.pbm")), "P1\n4 1\n1110\n");
}

TEST_F(RoundTripTest, StandardInputAndOutputNeedAFormatWord)
{
    write_pbm_file(path("page.pbm"), noisy_page(64, 10, 1));
    // The redirections sit inside the arguments because a shell runs the whole command. Only the
    // output needs a format word; the input is recognised without one.
    ASSERT_EQ(run("--to img - - < page.pbm > page.img").status, 0);
    ASSERT_EQ(run("page.img back.pbm").status, 0);
    EXPECT_EQ(slurp(path("back.pbm")), slurp(path("page.pbm")));
    const ProgramResult r = run("page.pbm -");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.error_text.find("--to"), std::string::npos) << r.error_text;
}

}  // namespace
