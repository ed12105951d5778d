// Image files that are not what the capture writes, typed at the imageview
// prompt, read raw (service absent) or as line records (the built-in line
// codec resident): each either fails with "UNABLE TO LOAD IMAGE" and the
// prompt again, or loads the rows it defines. The suite also runs under the
// sanitizers, which catch any read or write outside a buffer.
//
// The coded lines are worked out from the code lists by hand, for rows of
// one byte (8 pixels): white 8 is 10011, black 0 is 0000110111, white 7 is
// 1111, white 16 is 101010, white 3 is 1000, black 5 is 0011.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "imageview/image_file.h"
#include "imageview/view.h"
#include "tests/imageview/image_fixture.h"
#include "tests/support/fake_console.h"

using namespace image_fixture;

namespace {

const Bytes kWhite8 = {0x98, 0x6E};      // 10011 0000110111 0: 8 pixels
const Bytes kWhite7 = {0xF0, 0xDC};      // 1111 0000110111 00: 7 pixels, one short
const Bytes kWhite16 = {0xA8, 0x37};     // 101010 0000110111: 16 pixels, a byte long
const Bytes kWhite3Black5 = {0x83};      // 1000 0011: pixels 3-7 black

Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) append(out, p);
    return out;
}

Bytes first_bytes(const Bytes& bytes, size_t n) { return Bytes(bytes.begin(), bytes.begin() + n); }

// A record with a 2010-byte room's worth of data: the line, then zero
// bytes, which end a line's decoding like its padding does.
Bytes padded_record(const Bytes& line, size_t length)
{
    Bytes data = line;
    data.resize(length, 0);
    return record(data);
}

enum class Reading { raw, coded };

struct ImageCase {
    const char* name;
    Reading reading;
    Bytes bytes;
    bool loads;
    uint16_t rows_held;   // when it loads
    uint8_t at_end;
    Bytes first_row;      // when it loads with a row: as RowBuffer holds it
};

std::vector<ImageCase> image_cases()
{
    const Bytes h1 = header(1, 10);  // rows of one byte
    return {
        {"seven bytes raw", Reading::raw, first_bytes(h1, 7), false, 0, 0, {}},
        {"ten bytes raw", Reading::raw, first_bytes(h1, 10), true, 0, kAtEnd, {}},
        {"ten bytes coded", Reading::coded, first_bytes(h1, 10), false, 0, 0, {}},
        {"row bytes 0 raw", Reading::raw, join({header(0, 10), Bytes(100, 0x55)}), false, 0, 0, {}},
        {"row bytes 0 coded", Reading::coded, join({header(0, 10), record(kWhite8)}), false, 0, 0, {}},
        {"row bytes 40961 raw", Reading::raw, join({header(40961, 10), Bytes(100, 1)}), false, 0,
         0, {}},
        {"row bytes 40960 raw", Reading::raw, join({header(40960, 10), Bytes(40960, 0x81), Bytes(5, 1)}), true, 1,
         0, Bytes(40960, 0x81)},
        {"record of 2011 bytes", Reading::coded, join({h1, padded_record(kWhite3Black5, 2011)}), false, 0, 0, {}},
        {"record of 2010 bytes", Reading::coded, join({h1, padded_record(kWhite3Black5, 2010)}), true, 1, kAtEnd,
         {0xF8}},
        {"first prefix cut short", Reading::coded, join({h1, {0x02, 0x00}}), false, 0, 0, {}},
        {"prefix cut short after a row", Reading::coded, join({h1, record(kWhite3Black5), {0x02, 0x00, 0x00}}),
         true, 1, kAtEnd, {0xF8}},
        {"data cut short", Reading::coded, join({h1, {0x05, 0x00, 0x00, 0x00}, kWhite8}), false, 0, 0, {}},
        {"line one bit short", Reading::coded, join({h1, record(kWhite7)}), false, 0, 0, {}},
        {"line one byte long", Reading::coded, join({h1, record(kWhite16)}), false, 0, 0, {}},
        {"a bad line after good ones", Reading::coded,
         join({h1, record(kWhite8), record(kWhite3Black5), record(kWhite16)}), false, 0, 0, {}},
        {"zero-length record first", Reading::coded, join({h1, record({}), record(kWhite8)}), true, 0, kAtEnd, {}},
        {"raw rows and a part of one", Reading::raw, join({header(3, 10), {1, 2, 3, 4, 5, 6, 7}}), true, 2, kAtEnd,
         {1, 2, 3}},
    };
}

void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.name; }

class BadImage : public ::testing::TestWithParam<ImageCase> {
protected:
    void SetUp() override
    {
        const ImageCase& c = GetParam();
        scratch_.write("i.img", c.bytes);
        if (c.reading == Reading::coded) ScratchImages::coded_reading(nullptr);
    }
    ScratchImages scratch_;
};

TEST_P(BadImage, LoadsWhatItDefinesOrFails)
{
    const ImageCase& c = GetParam();
    ASSERT_EQ(open_image("i.img"), c.loads);
    if (!c.loads) {
        // A failed load leaves no rows of the file behind, and no file open.
        EXPECT_TRUE(all_zero_from(0));
        EXPECT_EQ(image_state.handle, kNoHandle);
        return;
    }
    EXPECT_EQ(image_state.rows_held, c.rows_held);
    EXPECT_EQ(image_state.at_end, c.at_end);
    if (!c.first_row.empty()) {
        EXPECT_EQ(held_row(0), c.first_row);
    }
    EXPECT_TRUE(all_zero_from(uint32_t{image_state.rows_held} * image_state.header.row_bytes));
}

// The dialogue says so and asks again, or goes on to the locate question.
TEST_P(BadImage, TheViewerSaysWhatFailed)
{
    const ImageCase& c = GetParam();
    FakeConsole console("i.img\r");
    EXPECT_EQ(run_until_end([] { imageview_dialogue(); }), 0);
    const std::string opened = "\x1b[2J\n\n\n\n\n\r\n\nIMAGE FILENAME: i.img";
    if (c.loads) {
        EXPECT_EQ(console.screen(), opened + "\r\n\nLOCATE TOP OF IMAGE ? (Y/N) : ");
    } else {
        EXPECT_EQ(console.screen(), opened + "\r\n\n\nUNABLE TO LOAD IMAGE\r\n\n\n\r\n\nIMAGE FILENAME: ");
    }
}

std::string case_name(const ::testing::TestParamInfo<ImageCase>& info)
{
    std::string name = info.param.name;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Images, BadImage, ::testing::ValuesIn(image_cases()), case_name);

}  // namespace
