// Cross-check against an independent implementation: libtiff's CCITT RLE
// (compression 2) codec decodes what we code, and we decode what it codes,
// on text-like pages, pixel for pixel.

#include <gtest/gtest.h>
#include <unistd.h>
#include <tiffio.h>

#include <string>
#include <vector>

#include "linecodec/mh_codec.h"
#include "tests/linecodec/text_page.h"
#include "tests/support/mh_tiff.h"

namespace {

// The pixels of row y of `decoded` (row_bytes bytes) equal the page's,
// padding bits aside.
::testing::AssertionResult same_row(const TextPage& page, uint32_t y, const uint8_t* decoded) {
    // Walks pixels rather than comparing bytes, and stops at the first mismatch so the failure
    // names its column. At width 1601 the last byte holds one pixel, and its other 7 bits are
    // never looked at.
    for (uint32_t x = 0; x < page.width; ++x) {
        const bool ink = decoded[x >> 3] & (0x80 >> (x & 7));
        if (ink != page.pixel(x, y))
            return ::testing::AssertionFailure() << "row " << y << " differs at pixel " << x;
    }
    return ::testing::AssertionSuccess();
}

// The width and process id keep the files of different parameters and of test processes running at
// once from overwriting each other.
std::string temp_path(const char* what, uint32_t width) {
    return ::testing::TempDir() + "linecodec_" + what + "_" + std::to_string(width) + "_" +
           std::to_string(getpid()) + ".tif";
}

// The parameter is the page width in pixels.
class LibtiffCrossCheck : public ::testing::TestWithParam<uint32_t> {};

TEST_P(LibtiffCrossCheck, LibtiffDecodesOurLines) {
    const TextPage page = make_text_page(GetParam(), 420, 7 + GetParam());
    const std::string path = temp_path("ours", page.width);
    TIFF* out = open_mh_tiff(path, page.width, page.height);
    ASSERT_NE(out, nullptr);
    // Ample room: alternating pixels at width 1728 cost 11 + 863 x 9 + 6 = 7784 bits, or 973
    // bytes.
    std::vector<uint8_t> coded(8192);
    for (uint32_t y = 0; y < page.height; ++y) {
        size_t length = 0;
        ASSERT_TRUE(mh_encode_line(page.row(y), page.width, coded.data(), coded.size(), &length));
        // A raw write stores our bytes as they are, bypassing libtiff's own encoder. Strip y holds
        // row y alone.
        ASSERT_EQ(TIFFWriteRawStrip(out, y, coded.data(), tmsize_t(length)), tmsize_t(length));
    }
    // Closing writes out the TIFF directory, so it has to come before the file is reopened for
    // reading.
    TIFFClose(out);

    TIFF* in = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(TIFFNumberOfStrips(in), page.height);
    std::vector<uint8_t> row(page.row_bytes);
    for (uint32_t y = 0; y < page.height; ++y) {
        // The return value is the number of decoded bytes, so a line that decodes short fails here
        // before its pixels are compared.
        ASSERT_EQ(TIFFReadEncodedStrip(in, y, row.data(), tmsize_t(row.size())), tmsize_t(row.size()));
        ASSERT_TRUE(same_row(page, y, row.data()));
    }
    TIFFClose(in);
    std::remove(path.c_str());
}

TEST_P(LibtiffCrossCheck, WeDecodeLibtiffLines) {
    const TextPage page = make_text_page(GetParam(), 420, 11 + GetParam());
    const std::string path = temp_path("libtiff", page.width);
    TIFF* out = open_mh_tiff(path, page.width, page.height);
    ASSERT_NE(out, nullptr);
    std::vector<uint8_t> row(page.row_bytes);
    for (uint32_t y = 0; y < page.height; ++y) {
        // TIFFWriteScanline takes a non-const buffer, so it gets a copy of the row.
        row.assign(page.row(y), page.row(y) + page.row_bytes);
        ASSERT_EQ(TIFFWriteScanline(out, row.data(), y, 0), 1);
    }
    TIFFClose(out);

    TIFF* in = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(TIFFNumberOfStrips(in), page.height);
    std::vector<uint8_t> coded(8192);
    for (uint32_t y = 0; y < page.height; ++y) {
        // The raw read hands over libtiff's coded bytes without decoding them.
        const tmsize_t length = TIFFReadRawStrip(in, y, coded.data(), tmsize_t(coded.size()));
        ASSERT_GT(length, 0);
        // The 0xA5 fill has set bits, so white pixels the decoder failed to clear would show as
        // ink. The 8 extra bytes lie outside the room it is given.
        std::vector<uint8_t> decoded(page.row_bytes + 8, 0xA5);
        ASSERT_EQ(mh_decode_line(coded.data(), size_t(length), decoded.data(), page.row_bytes),
                  page.width)
            << "row " << y;
        ASSERT_TRUE(same_row(page, y, decoded.data()));
        ASSERT_EQ(decoded[page.row_bytes], 0xA5);
    }
    TIFFClose(in);
    std::remove(path.c_str());
}

// 1600 and 1728 fill whole bytes (200 and 216), while 1601 leaves one pixel in byte 201.
INSTANTIATE_TEST_SUITE_P(Widths, LibtiffCrossCheck, ::testing::Values(1600u, 1728u, 1601u));

// The page really has what the cross-check is meant to cover.
TEST(TextPage, HasTextRulesFullRowsAndInkAtTheLastColumn) {
    // Same arguments as LibtiffDecodesOurLines uses at width 1601, so the counts describe a page
    // that test really codes.
    const TextPage page = make_text_page(1601, 420, 7 + 1601);
    uint32_t full_black = 0, full_white = 0, busy = 0, last_column = 0;
    for (uint32_t y = 0; y < page.height; ++y) {
        uint32_t ink = 0, changes = 0;
        for (uint32_t x = 0; x < page.width; ++x) {
            ink += page.pixel(x, y);
            // Column 0 has no left neighbour, and x - 1 would wrap there.
            if (x && page.pixel(x, y) != page.pixel(x - 1, y)) ++changes;
        }
        full_black += ink == page.width;
        full_white += ink == 0;
        // 100 colour changes mean at least 101 runs in the row.
        busy += changes >= 100;
        last_column += page.pixel(page.width - 1, y);
    }
    EXPECT_GE(full_black, 3u);
    EXPECT_GE(full_white, 20u);
    EXPECT_GE(busy, 100u);
    EXPECT_GE(last_column, 5u);
}

}  // namespace
