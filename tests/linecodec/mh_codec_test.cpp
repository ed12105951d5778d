// The line coding: exact code bits worked out from the code list, round
// trips at the code boundaries, the decoder's end, EOL, fault and bound rules.

#include "linecodec/mh_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "linecodec/mh_tables.h"
#include "tests/linecodec/code_bits.h"

namespace {

struct KnownLine {
    std::initializer_list<uint32_t> runs;  // white first
    const char* bits;                       // the codes, from the code list
};

// Codes: W4 1011, B3 10, W1 000111, W1728 (make-up) 010011011, W0 00110101,
// B8 000101, W8 10011, 2560 (shared make-up) 000000011111, B1 010, W64
// (make-up) 11011, W63 00110100, B63 000001100111, B1728 (make-up)
// 0000001100101, B0 0000110111, 1792 (shared) 00000001000, 1408 (white
// make-up) 011011011, W32 00011011, B64 (make-up) 0000001111, B16 0000010111.
const KnownLine kKnownLines[] = {
    {{4, 3, 1}, "1011 10 000111"},
    {{1728}, "010011011 00110101"},
    {{0, 8, 8}, "00110101 000101 10011"},              // starts black
    {{0, 2561}, "00110101 000000011111 010"},
    {{2624}, "000000011111 11011 00110101"},         // 2560 + 64 + 0
    {{63}, "00110100"},
    {{0, 63}, "00110101 000001100111"},
    {{64}, "11011 00110101"},
    {{127}, "11011 00110100"},
    {{0, 1728}, "00110101 0000001100101 0000110111"},
    {{1792}, "00000001000 00110101"},
    {{2560}, "000000011111 00110101"},
    {{4000}, "000000011111 011011011 00011011"},     // 2560 + 1408 + 32
    {{0, 64, 1}, "00110101 0000001111 0000110111 000111"},
    {{1, 2560, 1}, "000111 000000011111 0000110111 000111"},
    {{0, 5200}, "00110101 000000011111 000000011111 0000001111 0000010111"},
};

TEST(MhCodec, KnownLinesHaveExactCodeBits) {
    for (const KnownLine& line : kKnownLines) {
        uint32_t width = 0;
        const std::vector<uint8_t> row = row_of_runs(line.runs, &width);
        const std::vector<uint8_t> expected = code_bits(line.bits);
        SCOPED_TRACE(line.bits);

        std::vector<uint8_t> out(64, 0xA5);
        size_t coded = 0;
        ASSERT_TRUE(mh_encode_line(row.data(), width, out.data(), out.size(), &coded));
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + long(coded)), expected);

        std::vector<uint8_t> back(row.size(), 0x5A);
        EXPECT_EQ(mh_decode_line(expected.data(), expected.size(), back.data(), back.size()), width);
        EXPECT_EQ(back, row);
    }
}

TEST(MhCodec, RunsAtCodeBoundariesRoundTrip) {
    const std::initializer_list<uint32_t> kRunLists[] = {
        {0, 1, 1, 1, 1, 1},
        {63, 64, 127, 128, 1, 63},
        {1728, 1792, 2560, 2561, 4000},
        {0, 4000, 1},
        {0, 2561, 2623, 2624, 5184},
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
         25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46,
         47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63},
        {65, 129, 191, 193, 255, 257, 319, 1663, 1665, 1727, 1729, 1791, 1793},
        {7, 9},  // width 16, ends black at a byte boundary
        {0, 1},  // one black pixel
        {1},
    };
    for (const auto& runs : kRunLists) {
        uint32_t width = 0;
        const std::vector<uint8_t> row = row_of_runs(runs, &width);
        SCOPED_TRACE(width);
        std::vector<uint8_t> out(4096);
        size_t coded = 0;
        ASSERT_TRUE(mh_encode_line(row.data(), width, out.data(), out.size(), &coded));
        std::vector<uint8_t> back(row.size() + 4, 0x5A);
        EXPECT_EQ(mh_decode_line(out.data(), coded, back.data(), row.size()), width);
        EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + long(row.size())), row);
        EXPECT_EQ(back[row.size()], 0x5A) << "wrote past the room";
    }
}

TEST(MhCodec, EncoderIgnoresPixelsPastTheWidth) {
    const uint8_t row[] = {0x0F};  // width 4: the 4 black pixels lie past it
    uint8_t out[4];
    size_t coded = 0;
    ASSERT_TRUE(mh_encode_line(row, 4, out, sizeof out, &coded));
    EXPECT_EQ(std::vector<uint8_t>(out, out + coded), code_bits("1011"));  // W4
    ASSERT_TRUE(mh_encode_line(row, 0, out, sizeof out, &coded));
    EXPECT_EQ(coded, 0u);
}

struct DecodeCase {
    const char* what;
    std::vector<uint8_t> data;
    uint16_t count;  // 8 means the line W4 B3 W1: row 0x0E
};

TEST(MhCodec, DecoderEndEolAndFaultRules) {
    const DecodeCase kCases[] = {
        {"zero bytes after the padding", {0xB8, 0x70, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 8},
        {"EOL first", code_bits("000000000001 1011 10 000111"), 8},
        {"EOL behind fill bits", code_bits("0000 000000000001 1011 10 000111"), 8},
        {"EOL last", code_bits("1011 10 000111 000000000001"), 8},
        {"EOL between runs", code_bits("1011 000000000001 10 000111"), 8},
        {"two EOLs", code_bits("000000000001 000000000001 1011 10 000111"), 8},
        {"no code of white", code_bits("000000001 1011 10 000111"), 0},
        {"no code of black", code_bits("1011 000000001 000111"), 0},
        {"ten zeros are no EOL", code_bits("0000000000 1 1011 10 000111"), 0},
        {"fault after good runs", code_bits("1011 10 000111 000000001 1"), 0},
        {"make-up without terminating code", code_bits("11011"), 0},
        // W4 B2, then 01 and the padding would read as W11 (01000): that code
        // needs three bits past the data.
        {"code cut off by the end", {0xBD}, 0},
        {"no data", {}, 0},
        {"all zero", {0, 0, 0}, 0},
    };
    for (const DecodeCase& c : kCases) {
        SCOPED_TRACE(c.what);
        uint8_t row[2] = {0x5A, 0x5A};
        EXPECT_EQ(mh_decode_line(c.data.data(), c.data.size(), row, 1), c.count);
        if (c.count == 8) {
            EXPECT_EQ(row[0], 0x0E);
        }
        EXPECT_EQ(row[1], 0x5A);
    }
}

TEST(MhCodec, LastCodeEndingInZerosNeedsNoMoreData) {
    const uint8_t w11[] = {0x40};  // 01000: all 11 pixels white
    uint8_t row[2] = {0xFF, 0xFF};
    EXPECT_EQ(mh_decode_line(w11, 1, row, 2), 11);
    EXPECT_EQ(row[0], 0x00);
    EXPECT_EQ(row[1], 0x00);
}

// `makeups` codes of 2560 (000000011111), then the rest of the run.
std::vector<uint8_t> long_line(const char* first, int makeups, const char* rest) {
    std::string bits = first;
    for (int i = 0; i < makeups; ++i) bits += " 000000011111";
    return code_bits(bits + " " + rest);
}

TEST(MhCodec, CountSaturatesAt65535) {
    struct {
        std::vector<uint8_t> data;
        uint16_t count;
    } const kCases[] = {
        // 25 x 2560 = 64000; W1472 010011000; W62 00110011, W63 00110100, W0.
        {long_line("", 25, "010011000 00110011"), 65534},
        {long_line("", 25, "010011000 00110100"), 65535},
        // 64000 + W1536 (010011001) + W0 = 65536: saturates, does not wrap to 0.
        {long_line("", 25, "010011001 00110101"), 65535},
        {long_line("", 26, "00110101"), 65535},  // 66560
        {long_line("", 60, "00110101"), 65535},  // 153600
    };
    for (const auto& c : kCases) {
        uint8_t row[8];
        EXPECT_EQ(mh_decode_line(c.data.data(), c.data.size(), row, sizeof row), c.count);
    }
}

TEST(MhCodec, DecoderNeverWritesPastTheRoom) {
    struct {
        const char* what;
        std::vector<uint8_t> data;
        size_t room;
        uint16_t count;
        uint8_t fill;  // every byte of the room
    } const kCases[] = {
        {"black 1728 into 100 bytes", code_bits("00110101 0000001100101 0000110111"), 100, 1728, 0xFF},
        // W1600 (010011010) W0 then B64 B36 (0000001111 000011010100): all
        // black lies past 150 bytes.
        {"black past the room", code_bits("010011010 00110101 0000001111 000011010100"), 150, 1700, 0x00},
        {"13 black into 1 byte", code_bits("00110101 00000100"), 1, 13, 0xFF},
        {"saturated black into 4 bytes", long_line("00110101", 26, "0000110111"), 4, 65535, 0xFF},
        {"no room at all", code_bits("1011 10 000111"), 0, 8, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> row(c.room + 16, 0xA5);
        EXPECT_EQ(mh_decode_line(c.data.data(), c.data.size(), row.data(), c.room), c.count);
        for (size_t i = 0; i < c.room; ++i) ASSERT_EQ(row[i], c.fill) << "byte " << i;
        for (size_t i = c.room; i < row.size(); ++i) ASSERT_EQ(row[i], 0xA5) << "guard " << i;
    }
}

// Whatever the data, a decode into a small room gives the same count as one
// into a large room, the same first bytes, and nothing past the room.
TEST(MhCodec, RandomDataKeepsToTheRoom) {
    std::mt19937 rng(2024);
    std::vector<uint8_t> full(8200);
    for (int i = 0; i < 20000; ++i) {
        std::vector<uint8_t> data(rng() % 48);
        for (uint8_t& b : data) b = uint8_t(rng() & rng() & rng());  // zero-heavy: long codes, EOLs
        const size_t room = rng() % 24;
        std::vector<uint8_t> part(room + 8, 0xA5);
        const uint16_t count = mh_decode_line(data.data(), data.size(), full.data(), full.size());
        ASSERT_EQ(mh_decode_line(data.data(), data.size(), part.data(), room), count);
        ASSERT_TRUE(std::equal(part.begin(), part.begin() + long(room), full.begin()));
        ASSERT_EQ(std::vector<uint8_t>(part.begin() + long(room), part.end()), std::vector<uint8_t>(8, 0xA5));
    }
}

TEST(MhCodec, EncoderKeepsToItsRoom) {
    uint32_t width = 0;
    const std::vector<uint8_t> white = row_of_runs({1728}, &width);  // 3 coded bytes
    uint8_t out[8];
    size_t coded = 99;
    std::memset(out, 0xA5, sizeof out);
    EXPECT_FALSE(mh_encode_line(white.data(), width, out, 2, &coded));
    EXPECT_EQ(coded, 99u);
    EXPECT_EQ(out[2], 0xA5);
    EXPECT_TRUE(mh_encode_line(white.data(), width, out, 3, &coded));
    EXPECT_EQ(coded, 3u);
    EXPECT_EQ(out[3], 0xA5);
}

TEST(MhCodec, WorstCaseRowsFitTheRecordRoomUpTo3571Pixels) {
    // Alternate pixels starting black: W0 (8 bits) B1 (3) then W1 B1 (9 bits a
    // pair). 3571 pixels: 11 + 1785 x 9 = 16076 bits, 2010 bytes; 3572 pixels
    // add a W1 (6 bits): 16082 bits, 2011 bytes.
    std::vector<uint8_t> row(3572 / 8 + 1, 0xAA);
    std::vector<uint8_t> out(2100);
    size_t coded = 0;
    ASSERT_TRUE(mh_encode_line(row.data(), 3571, out.data(), 2010, &coded));
    EXPECT_EQ(coded, 2010u);
    EXPECT_FALSE(mh_encode_line(row.data(), 3572, out.data(), 2010, &coded));
    ASSERT_TRUE(mh_encode_line(row.data(), 3572, out.data(), out.size(), &coded));
    EXPECT_EQ(coded, 2011u);

    EXPECT_EQ(mh_worst_line_bytes(1), 2u);  // W0 B1: 11 bits
    EXPECT_EQ(mh_worst_line_bytes(2), 3u);  // W0 B1 W1: 17 bits
    EXPECT_EQ(mh_worst_line_bytes(3571), 2010u);
    EXPECT_EQ(mh_worst_line_bytes(3572), 2011u);
    EXPECT_EQ(mh_worst_line_bytes(4096), 0u);
}

}  // namespace

namespace {

// The coding done the plain way, a pixel and a bit at a time, from the same
// tables: what the word-at-a-time encoder must give, byte for byte.
std::vector<uint8_t> plain_encoding(const std::vector<uint8_t>& row, uint32_t width) {
    std::vector<uint8_t> out;
    unsigned bits = 0;
    const auto put = [&](MhCode code) {
        for (int b = code.length - 1; b >= 0; --b) {
            if (bits % 8 == 0) out.push_back(0);
            if ((code.bits >> b) & 1) out.back() |= uint8_t(0x80 >> (bits % 8));
            ++bits;
        }
    };
    const auto pixel = [&](uint32_t x) { return unsigned(row[x / 8] >> (7 - x % 8)) & 1u; };
    int colour = 0;
    for (uint32_t x = 0; x < width; colour ^= 1) {
        uint32_t end = x;
        while (end < width && pixel(end) == unsigned(colour)) ++end;
        uint32_t run = end - x;
        const MhCode* makeup = colour ? kMhBlackMakeup : kMhWhiteMakeup;
        const MhCode* terminating = colour ? kMhBlackTerminating : kMhWhiteTerminating;
        while (run > 2560 + 63) {
            put(makeup[2560 / 64 - 1]);
            run -= 2560;
        }
        if (run >= 64) put(makeup[run / 64 - 1]);
        put(terminating[run % 64]);
        x = end;
    }
    return out;
}

TEST(MhCodec, EncoderMatchesThePlainCodingByteForByte) {
    std::mt19937 random(2024);
    for (int trial = 0; trial < 3000; ++trial) {
        // Widths around the word edges, and page widths; runs short and long.
        const uint32_t width = trial < 200 ? uint32_t(trial) : uint32_t(random() % (trial % 7 == 0 ? 6000 : 200));
        const unsigned mean_run = 1u + random() % (trial % 5 == 0 ? 3000 : 20);
        std::vector<uint8_t> row((width + 7) / 8 + (trial % 3), 0);
        // Bits past `width` are noise the encoder must ignore.
        for (uint8_t& byte : row) byte = uint8_t(random());
        bool black = random() & 1;
        for (uint32_t x = 0; x < width;) {
            const uint32_t end = std::min<uint32_t>(width, x + 1 + random() % (2 * mean_run));
            for (; x < end; ++x) {
                const uint8_t bit = uint8_t(0x80 >> (x % 8));
                row[x / 8] = uint8_t(black ? row[x / 8] | bit : row[x / 8] & ~bit);
            }
            black = !black;
        }
        const std::vector<uint8_t> expected = plain_encoding(row, width);
        std::vector<uint8_t> out(expected.size() + 8, 0xEE);
        size_t coded = 0;
        ASSERT_TRUE(mh_encode_line(row.data(), width, out.data(), out.size(), &coded)) << trial;
        ASSERT_EQ(coded, expected.size()) << trial;
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), out.begin())) << trial << " width " << width;
        // The bytes past the coded line are left alone.
        ASSERT_TRUE(std::all_of(out.begin() + long(coded), out.end(), [](uint8_t b) { return b == 0xEE; })) << trial;
        // One byte short of room: refused.
        if (!expected.empty()) {
            ASSERT_FALSE(mh_encode_line(row.data(), width, out.data(), expected.size() - 1, &coded)) << trial;
        }
    }
}

}  // namespace
