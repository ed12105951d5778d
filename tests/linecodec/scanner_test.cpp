// The simulated scanner through capture functions 0 to 3 of the built-in
// service: reading PBM pages, cropping, coding, end of page, stopping.

#include "linecodec/scanner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "linecodec/mh_codec.h"
#include "linecodec/service.h"

namespace {

class Scanner : public ::testing::Test {
protected:
    void SetUp() override {
        scanner_reset();
        install_line_codec(nullptr);
        unsetenv("LINE_CODEC");
        unsetenv("LINE_CODEC_PAGE");
        service = line_codec_vector();
        ASSERT_NE(service, nullptr);
    }
    void TearDown() override {
        unsetenv("LINE_CODEC_PAGE");
        scanner_reset();
    }

    // Write `bytes` as the page file and name it in LINE_CODEC_PAGE.
    void use_page(const std::string& bytes) {
        // Each test runs in a process of its own, side by side with others.
        const std::string path =
            ::testing::TempDir() + "linecodec_scanner_page_" + std::to_string(getpid()) + ".pbm";
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
        setenv("LINE_CODEC_PAGE", path.c_str(), 1);
    }

    // Function 2, the line decoded: its row bytes, or empty when the result
    // was not a coded length.
    std::vector<uint8_t> next_line(uint16_t width, uint16_t* word, int16_t* result) {
        std::vector<uint8_t> data(kScanLineRoom + 16, 0xA5);
        *result = service->capture_line(data.data(), kScanLineRoom, word);
        if (*result <= 0) return {};
        EXPECT_LE(*result, kScanLineRoom);
        EXPECT_EQ(data[kScanLineRoom], 0xA5);
        std::vector<uint8_t> row((width + 7) / 8);
        EXPECT_EQ(mh_decode_line(data.data(), size_t(*result), row.data(), row.size()), width);
        return row;
    }

    LineCodecService* service = nullptr;
};

// A 10 x 3 page, the same in both forms:
//   1111000011
//   0101010101
//   0000011111
const std::string kPlainPage =
    "P1\n# a comment\n10 # the width\n3\n1111000011\n0 1 0 1 0 1 0 1 0 1\n"
    "00000 # inside the raster\n11111\n";
// Binary, with a comment and with set padding bits after the 10 pixels.
const std::string kBinaryPage = std::string("P4\n# made by hand\n10 3\n") +
                                std::string("\xF0\xFF\x55\x7F\x07\xD5", 6);

TEST_F(Scanner, OpenFailsWithoutAPage) {
    EXPECT_EQ(service->capture_open(), kScanNoPage);
    setenv("LINE_CODEC_PAGE", "", 1);
    EXPECT_EQ(service->capture_open(), kScanNoPage);
    setenv("LINE_CODEC_PAGE", "/nonexistent/linecodec/page.pbm", 1);
    EXPECT_LT(service->capture_open(), 0);
    EXPECT_LT(service->capture_start(0, 0, 8, 0), 0);
}

TEST_F(Scanner, OpenFailsOnWhatIsNoPbmPage) {
    const std::string kBad[] = {
        "",
        "P2\n1 1\n0\n",                         // grey map
        "P48 1\n" + std::string(1, '\0'),       // no space after the magic
        "P4 8 2\n\xFF",                         // raster short by a row
        "P1 2 2 0 1 2 0",                       // pixel other than 0 or 1
        "P1 2 2 0 1 1",                         // raster short by a pixel
        "P4 0 5\n",                             // no width
        "P4 8 0\n",                             // no height
        "P4 -8 1\n",
        "P4 99999999999999999999 1\n",          // would overflow
        "P4 40000 1\n",                         // wider than the scanner takes
        "P4 32768 1025\n",                      // more than 4 MiB of pixels
        "P4 8",                                 // no height
        "P4 8 1",                               // nothing after the height
        "P4 8 1x" + std::string(1, '\0'),       // no white space before the raster
    };
    for (const std::string& bytes : kBad) {
        SCOPED_TRACE(bytes);
        use_page(bytes);
        EXPECT_LT(service->capture_open(), 0);
        EXPECT_LT(service->capture_start(0, 0, 8, 0), 0);
    }
}

TEST_F(Scanner, PlainAndBinaryPagesDeliverTheirRowsThenEndOfPage) {
    const std::vector<std::vector<uint8_t>> kRows = {{0xF0, 0xC0}, {0x55, 0x40}, {0x07, 0xC0}};
    for (const std::string& page : {kPlainPage, kBinaryPage}) {
        use_page(page);
        ASSERT_EQ(service->capture_open(), 0);
        ASSERT_EQ(service->capture_start(0, 0, 10, 0), 0);
        for (uint16_t y = 0; y < 3; ++y) {
            uint16_t word = 0xFFFF;
            int16_t result = 0;
            EXPECT_EQ(next_line(10, &word, &result), kRows[y]);
            EXPECT_EQ(word, y);
        }
        uint8_t data[kScanLineRoom];
        uint16_t word = 0;
        EXPECT_EQ(service->capture_line(data, kScanLineRoom, &word), kScanEndOfPage);
        EXPECT_EQ(service->capture_line(data, kScanLineRoom, &word), kScanEndOfPage);
    }
}

TEST_F(Scanner, LinesAreCroppedToMarginAndWidthWhiteBeyondThePage) {
    struct {
        uint16_t margin, width;
        std::vector<std::vector<uint8_t>> rows;
    } const kCases[] = {
        {0, 10, {{0xF0, 0xC0}, {0x55, 0x40}, {0x07, 0xC0}}},
        {5, 16, {{0x18, 0x00}, {0xA8, 0x00}, {0xF8, 0x00}}},  // pixels 5-9, then white
        {3, 4, {{0x80}, {0xA0}, {0x30}}},                        // pixels 3-6
        {0, 24, {{0xF0, 0xC0, 0x00}, {0x55, 0x40, 0x00}, {0x07, 0xC0, 0x00}}},
        {12, 8, {{0x00}, {0x00}, {0x00}}},                       // all beyond the page
        {65535, 3571, {std::vector<uint8_t>(447, 0), std::vector<uint8_t>(447, 0),
                       std::vector<uint8_t>(447, 0)}},
    };
    use_page(kBinaryPage);
    ASSERT_EQ(service->capture_open(), 0);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.margin);
        ASSERT_EQ(service->capture_start(0, c.margin, c.width, 0), 0);  // from the top again
        for (uint16_t y = 0; y < 3; ++y) {
            uint16_t word = 0;
            int16_t result = 0;
            EXPECT_EQ(next_line(c.width, &word, &result), c.rows[y]);
            EXPECT_EQ(word, y);
        }
    }
}

TEST_F(Scanner, StartChecksOpenAndWidth) {
    uint8_t data[kScanLineRoom];
    uint16_t word = 0;
    EXPECT_EQ(service->capture_start(0, 0, 8, 0), kScanNotReady);
    EXPECT_EQ(service->capture_line(data, kScanLineRoom, &word), kScanNotReady);
    use_page(kBinaryPage);
    ASSERT_EQ(service->capture_open(), 0);
    EXPECT_EQ(service->capture_line(data, kScanLineRoom, &word), kScanNotReady);  // not started
    EXPECT_EQ(service->capture_start(0, 0, 0, 0), kScanBadWidth);
    // Alternate pixels code 3571 in 2010 bytes, 3572 in 2011 (mh_codec_test).
    EXPECT_EQ(scanner_max_width(), 3571);
    EXPECT_EQ(service->capture_start(0, 0, 3572, 0), kScanBadWidth);
    EXPECT_EQ(service->capture_start(0, 0, 65535, 0), kScanBadWidth);
    EXPECT_EQ(service->capture_start(0, 0, 3571, 0), 0);
    EXPECT_GT(service->capture_line(data, kScanLineRoom, &word), 0);
}

// The room given to function 2 bounds what it stores: a coded row that does
// not fit is refused, with nothing written past the room, and the next row
// comes as usual.
TEST_F(Scanner, ALineThatDoesNotFitTheRoomIsRefused) {
    use_page(kPlainPage);
    ASSERT_EQ(service->capture_open(), 0);
    ASSERT_EQ(service->capture_start(0, 0, 10, 0), 0);
    // Row 0, 1111000011: W0 B4 W4 B2, 8 + 3 + 4 + 2 bits, three bytes.
    uint8_t data[8] = {0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5};
    uint16_t word = 0xFFFF;
    EXPECT_EQ(service->capture_line(data, 2, &word), kScanLineTooLong);
    EXPECT_EQ(word, 0);
    EXPECT_EQ(data[2], 0xA5);
    // Row 1, 0101010101: five times W1 B1, 5 x (6 + 3) bits, six bytes.
    EXPECT_EQ(service->capture_line(data, 6, &word), 6);
    EXPECT_EQ(word, 1);
    EXPECT_EQ(data[6], 0xA5);
}

TEST_F(Scanner, StopGivesZeroThenMinusOne) {
    uint8_t data[kScanLineRoom];
    uint16_t word = 0;
    EXPECT_EQ(service->capture_stop(), -1);  // nothing to stop
    use_page(kPlainPage);
    ASSERT_EQ(service->capture_open(), 0);
    ASSERT_EQ(service->capture_start(0, 0, 10, 0), 0);
    EXPECT_GT(service->capture_line(data, kScanLineRoom, &word), 0);
    EXPECT_EQ(service->capture_stop(), 0);
    EXPECT_EQ(service->capture_line(data, kScanLineRoom, &word), kScanNotReady);
    EXPECT_EQ(service->capture_stop(), -1);
    EXPECT_EQ(service->capture_stop(), -1);
    EXPECT_EQ(service->capture_start(0, 0, 10, 0), kScanNotReady);  // closed
    // A new capture opens the page again and starts from its top.
    ASSERT_EQ(service->capture_open(), 0);
    ASSERT_EQ(service->capture_start(0, 0, 10, 0), 0);
    int16_t result = 0;
    EXPECT_EQ(next_line(10, &word, &result), (std::vector<uint8_t>{0xF0, 0xC0}));
    EXPECT_EQ(word, 0);
}

TEST_F(Scanner, WidePageCodesEveryRow) {
    // 1728 x 2: a black row and a white row; P4 rows of 216 bytes.
    use_page("P4 1728 2\n" + std::string(216, '\xFF') + std::string(216, '\0'));
    ASSERT_EQ(service->capture_open(), 0);
    ASSERT_EQ(service->capture_start(0, 96, 1600, 0), 0);
    uint16_t word = 0;
    int16_t result = 0;
    EXPECT_EQ(next_line(1600, &word, &result), std::vector<uint8_t>(200, 0xFF));
    EXPECT_EQ(result, 4);  // W0 B1600 (make-up, terminating 0): 8 + 13 + 10 bits
    EXPECT_EQ(next_line(1600, &word, &result), std::vector<uint8_t>(200, 0x00));
    EXPECT_EQ(result, 3);  // W1600 W0: 9 + 8 bits
    EXPECT_EQ(word, 1);
}

}  // namespace
