// Line records coded by the built-in Modified Huffman service: the same
// picture stored raw and coded loads to the same rows.
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "linecodec/mh_codec.h"
#include "tests/imageview/image_fixture.h"
#include "tests/support/paths.h"

using namespace image_fixture;

namespace {

// A record of the row (bit 0 leftmost) as the service codes it.
Bytes mh_record(const Bytes& row, uint32_t width)
{
    Bytes msb_first((width + 7) / 8, 0);
    for (size_t i = 0; i < row.size() && i < msb_first.size(); ++i) msb_first[i] = mirrored(row[i]);
    Bytes coded(kRecordDataRoom);
    size_t length = 0;
    EXPECT_TRUE(mh_encode_line(msb_first.data(), width, coded.data(), coded.size(), &length));
    coded.resize(length);
    return record(coded);
}

// A picture of 25-byte rows: a frame, a diagonal and a few long runs.
Bytes picture_row(uint16_t r)
{
    Bytes b(25, 0);
    if (r == 0 || r == 59) std::fill(b.begin(), b.end(), 0xFF);
    b[0] |= 0x01;
    b[24] |= 0x80;
    const uint32_t x = (r * 3) % 200;
    b[x / 8] |= static_cast<uint8_t>(1u << (x % 8));
    if (r % 10 == 5)
        for (int j = 5; j < 17; ++j) b[j] = 0xFF;
    return b;
}

class BuiltInCodec : public ::testing::Test {
protected:
    void SetUp() override { ScratchImages::coded_reading(nullptr); }
    ScratchImages scratch;
};

TEST_F(BuiltInCodec, RawAndCodedCopiesLoadAlike)
{
    Bytes raw = header(25, 60);
    Bytes coded = header(25, 60);
    for (uint16_t r = 0; r < 60; ++r) {
        append(raw, picture_row(r));
        append(coded, mh_record(picture_row(r), 200));
    }
    scratch.write("p.raw", raw);
    scratch.write("p.mh", coded);
    ASSERT_TRUE(codec_resident());
    ASSERT_TRUE(open_image("p.mh"));
    EXPECT_EQ(image_state.rows_held, 60);
    for (uint16_t r = 0; r < 60; ++r) ASSERT_EQ(held_row(r), picture_row(r)) << r;

    ScratchImages::raw_reading();
    ASSERT_TRUE(open_image("p.raw"));
    EXPECT_EQ(image_state.rows_held, 60);
    for (uint16_t r = 0; r < 60; ++r) ASSERT_EQ(held_row(r), picture_row(r)) << r;
}

// A coded line is good only when it decodes to exactly row_bytes bytes.
TEST_F(BuiltInCodec, LinesOfAnotherWidthFail)
{
    const struct {
        const char* what;
        uint32_t width;
        bool loads;
    } cases[] = {
        {"200 pixels for 25-byte rows", 200, true},
        {"199 pixels", 199, false},
        {"201 pixels", 201, false},
        {"208 pixels: a byte too many", 208, false},
    };
    for (const auto& c : cases) {
        Bytes file = header(25, 3);
        append(file, mh_record(picture_row(0), 200));
        append(file, mh_record(picture_row(1), c.width));
        scratch.write("w.mh", file);
        EXPECT_EQ(open_image("w.mh"), c.loads) << c.what;
    }
}

TEST_F(BuiltInCodec, AnInvalidCodeFailsTheRead)
{
    Bytes file = header(25, 2);
    append(file, mh_record(picture_row(0), 200));
    append(file, record({0xD8}));  // a white make-up code of 64 and no terminating code
    scratch.write("bad.mh", file);
    EXPECT_FALSE(open_image("bad.mh"));
}

}  // namespace

namespace {

// The bundled sample page, coded and raw, is one picture: every buffer of
// rows, refill after refill, holds the same bytes both ways.
TEST_F(BuiltInCodec, TheBundledSampleCodedAndRawAgree)
{
    const std::filesystem::path samples = source_path("samples");
    std::filesystem::copy_file(samples / "page.img", scratch.dir() / "page.img");
    std::filesystem::copy_file(samples / "page.raw", scratch.dir() / "page.raw");

    std::vector<Bytes> coded_rows, raw_rows;
    for (const char* name : {"page.img", "page.raw"}) {
        std::vector<Bytes>& rows = name[5] == 'i' ? coded_rows : raw_rows;
        if (name[5] == 'r') ScratchImages::raw_reading();
        ASSERT_TRUE(open_image(name)) << name;
        EXPECT_EQ(image_state.header.row_bytes, 200);
        EXPECT_EQ(image_state.header.row_count, 1200);
        for (;;) {
            const uint16_t first_new = static_cast<uint16_t>(rows.size() - image_state.rows_dropped);
            for (uint16_t r = first_new; r < image_state.rows_held; ++r) rows.push_back(held_row(r));
            if (image_state.at_end == kAtEnd) break;
            image_state.top_row = 150;
            ASSERT_TRUE(image_refill()) << name << " after " << rows.size() << " rows";
        }
    }
    EXPECT_EQ(coded_rows.size(), 1200u);
    EXPECT_TRUE(coded_rows == raw_rows);
}

}  // namespace
