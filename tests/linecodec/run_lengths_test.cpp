// Every code of the Modified Huffman tables, one run at a time, against
// libtiff's CCITT RLE (compression 2) coder: for each colour, every
// terminating run (0-63) and every make-up run (64-1728, and the extended
// ones shared by both colours, 1792-2560), a line holding that run is coded
// to the very bytes libtiff codes it to, and libtiff's bytes decode to the
// line. Two codes swapped in our tables would keep our coder and decoder
// consistent with each other; only an independent coder shows it.
#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "linecodec/mh_codec.h"
#include "tests/support/mh_tiff.h"

namespace {

// Wide enough for the longest make-up run with a terminating run, a pixel
// of the other colour on each side and some white after.
constexpr uint32_t kWidth = 2560 + 63 + 8;
constexpr uint32_t kRowBytes = (kWidth + 7) / 8;

struct RunCase {
    bool black;
    uint32_t run;
};

std::vector<RunCase> every_run()
{
    std::vector<RunCase> cases;
    for (bool black : {false, true}) {
        // A black run of 0 never comes from pixels; see BlackRunOfZero.
        for (uint32_t run = black ? 1 : 0; run <= 63; ++run) cases.push_back({black, run});
        for (uint32_t run = 64; run <= 2560; run += 64) {
            cases.push_back({black, run});           // make-up, then terminating 0
            cases.push_back({black, run + 63 - run / 64 % 64});  // make-up, then another terminating run
        }
    }
    return cases;
}

void set_black(std::vector<uint8_t>* row, uint32_t from, uint32_t count)
{
    for (uint32_t x = from; x < from + count; ++x) (*row)[x / 8] |= uint8_t(0x80 >> (x % 8));
}

// The line: for white, the run then one black pixel; for black, one white
// pixel, the run, then white to the end.
std::vector<uint8_t> line_of(const RunCase& c)
{
    std::vector<uint8_t> row(kRowBytes, 0);
    if (c.black)
        set_black(&row, 1, c.run);
    else
        set_black(&row, c.run, 1);
    return row;
}

std::string describe(const RunCase& c)
{
    return std::string(c.black ? "black" : "white") + " run " + std::to_string(c.run);
}

class RunLengths : public ::testing::Test {
protected:
    void SetUp() override
    {
        path_ = ::testing::TempDir() + "linecodec_runs_" + std::to_string(getpid()) + ".tif";
        cases_ = every_run();
        TIFF* out = open_mh_tiff(path_, kWidth, static_cast<uint32_t>(cases_.size()));
        ASSERT_NE(out, nullptr);
        for (uint32_t y = 0; y < cases_.size(); ++y) {
            std::vector<uint8_t> row = line_of(cases_[y]);
            ASSERT_EQ(TIFFWriteScanline(out, row.data(), y, 0), 1);
        }
        TIFFClose(out);
        TIFF* in = TIFFOpen(path_.c_str(), "r");
        ASSERT_NE(in, nullptr);
        ASSERT_EQ(TIFFNumberOfStrips(in), cases_.size());
        for (uint32_t y = 0; y < cases_.size(); ++y) {
            std::vector<uint8_t> coded(4096);
            const tmsize_t length = TIFFReadRawStrip(in, y, coded.data(), tmsize_t(coded.size()));
            ASSERT_GT(length, 0);
            coded.resize(size_t(length));
            libtiff_lines_.push_back(coded);
        }
        TIFFClose(in);
    }
    void TearDown() override { std::remove(path_.c_str()); }

    std::string path_;
    std::vector<RunCase> cases_;
    std::vector<std::vector<uint8_t>> libtiff_lines_;
};

TEST_F(RunLengths, WeCodeEveryRunAsLibtiffDoes)
{
    ASSERT_EQ(libtiff_lines_.size(), cases_.size());
    for (size_t i = 0; i < cases_.size(); ++i) {
        SCOPED_TRACE(describe(cases_[i]));
        const std::vector<uint8_t> row = line_of(cases_[i]);
        std::vector<uint8_t> coded(mh_worst_line_bytes(kWidth));
        size_t length = 0;
        ASSERT_TRUE(mh_encode_line(row.data(), kWidth, coded.data(), coded.size(), &length));
        coded.resize(length);
        EXPECT_EQ(coded, libtiff_lines_[i]);
    }
}

TEST_F(RunLengths, WeDecodeEveryRunAsLibtiffCodesIt)
{
    ASSERT_EQ(libtiff_lines_.size(), cases_.size());
    for (size_t i = 0; i < cases_.size(); ++i) {
        SCOPED_TRACE(describe(cases_[i]));
        std::vector<uint8_t> decoded(kRowBytes, 0);
        EXPECT_EQ(mh_decode_line(libtiff_lines_[i].data(), libtiff_lines_[i].size(), decoded.data(), kRowBytes),
                  kWidth);
        EXPECT_EQ(decoded, line_of(cases_[i]));
    }
}

// A black run of 0 stands between two white runs only in a coded line
// (pixels never give one): white 2, black 0 (0000110111 in T.4's table),
// white 3, black 1, white 2: eight pixels, the sixth black. libtiff reads
// the same line the same way.
TEST(RunLengthsBlackZero, BlackRunOfZeroJoinsTheWhiteRunsAroundIt)
{
    // 0111 (white 2) 0000110111 (black 0) 1000 (white 3) 010 (black 1)
    // 0111 (white 2), then zeros to the byte.
    const std::string bits = std::string("0111") + "0000110111" + "1000" + "010" + "0111";
    std::vector<uint8_t> coded((bits.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i] == '1') coded[i / 8] |= uint8_t(0x80 >> (i % 8));
    uint8_t row = 0xFF;
    ASSERT_EQ(mh_decode_line(coded.data(), coded.size(), &row, 1), 8u);
    EXPECT_EQ(row, 0x04);

    const std::string path = ::testing::TempDir() + "linecodec_black0_" + std::to_string(getpid()) + ".tif";
    TIFF* out = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(out, nullptr);
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, 8);
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_CCITTRLE);
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, 1);
    ASSERT_EQ(TIFFWriteRawStrip(out, 0, coded.data(), tmsize_t(coded.size())), tmsize_t(coded.size()));
    TIFFClose(out);
    TIFF* in = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(in, nullptr);
    uint8_t theirs = 0xFF;
    EXPECT_EQ(TIFFReadEncodedStrip(in, 0, &theirs, 1), 1);
    EXPECT_EQ(theirs, 0x04);
    TIFFClose(in);
    std::remove(path.c_str());
}

}  // namespace
