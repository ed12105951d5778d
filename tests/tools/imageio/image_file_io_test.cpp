/*
 * Pins down the byte layout, the reading modes and the limits of write_image_file, read_image_file
 * and image_file_limit. Expected and damaged files are built as byte strings from a 64-byte header
 * followed by raw rows or length-prefixed records, so the layout is checked independently of the
 * writer. Writing goes to memory, while reading goes through a file in the scratch directory,
 * because the reader takes a path. Round trips then join the two halves, and the remaining tests
 * sit on either side of each limit.
 */
#include "tools/imageio/image_file_io.h"

#include <cstring>

#include "imageview/image_file.h"
#include "page_text.h"
#include "scratch_dir.h"
#include "tools/imageio/output_file.h"

namespace {

using Bytes = std::string;

// Low byte first whatever the host's byte order: 203 becomes CB 00.
void put16(Bytes& b, uint16_t v)
{
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8));
}

// Six 16-bit fields fill the first 12 bytes, and the resize pads with zeros to 64, where the rows
// or records begin.
Bytes header(uint16_t row_bytes, uint16_t row_count)
{
    Bytes b;
    for (uint16_t v : {203, 195, 12, 97}) put16(b, static_cast<uint16_t>(v));
    put16(b, row_bytes);
    put16(b, row_count);
    b.resize(64, '\0');
    return b;
}

// The length counts only the data, not the four bytes before it, so record("", 0) is four zero
// bytes: the closing record.
Bytes record(const Bytes& data, uint16_t line_info)
{
    Bytes b;
    put16(b, static_cast<uint16_t>(data.size()));
    put16(b, line_info);
    return b + data;
}

class ImageFileIoTest : public ScratchDir {
protected:
    // A failed write is reported but does not stop the test, so the caller then gets whatever
    // bytes had been written.
    Bytes written(const Bitmap& page, bool coded)
    {
        MemoryOut out;
        std::string error;
        EXPECT_TRUE(write_image_file(page, coded, out.file, &error)) << error;
        return out.bytes();
    }
    // Each call spills to the same name, so only the latest bytes are there to be read.
    bool read(const Bytes& bytes, ImageRows how, Bitmap* page, std::string* error, bool* coded = nullptr)
    {
        spill(path("in.img"), bytes);
        return read_image_file(path("in.img"), how, page, error, coded);
    }
};

// "X......." then ".......X" worked by hand. Modified Huffman, most
// significant bit first: white 0 = 00110101, black 1 = 010, white 7 = 1111
// gives 0x35 0x5E; white 7 = 1111, black 1 = 010 gives 0xF4.
TEST_F(ImageFileIoTest, CodedFileHasTheCaptureHeaderOneRecordARowAndAClosingRecord)
{
    const Bitmap page = page_from_text({"X.......", ".......X"});
    const Bytes expected = header(1, 2) + record("\x35\x5E", 0) + record("\xF4", 1) + record("", 0);
    EXPECT_EQ(written(page, true), expected);
}

// Raw rows keep bit 0 leftmost: "X......." is 0x01, ".......X" 0x80.
TEST_F(ImageFileIoTest, RawFileHasTheCaptureHeaderAndRowsWithBitZeroLeftmost)
{
    const Bitmap page = page_from_text({"X.......", ".......X", "XX.....X"});
    // "XX.....X" sets bits 0, 1 and 7: 1 + 2 + 128 = 0x83. The literal is appended as a C string,
    // so a row byte of zero here would end it early.
    EXPECT_EQ(written(page, false), header(1, 3) + "\x01\x80\x83");
}

TEST_F(ImageFileIoTest, BothReadingsGiveBackThePageAndDetectionTellsThemApart)
{
    // 1700 pixels: 213 bytes a row, so 192 rows a buffer and several refills.
    const Bitmap page = noisy_page(1704, 700, 7);
    for (bool coded : {true, false}) {
        Bitmap back;
        std::string error;
        // Starts as the wrong answer, so a reader that never sets it fails the check below.
        bool was_coded = !coded;
        ASSERT_TRUE(read(written(page, coded), ImageRows::detect, &back, &error, &was_coded)) << error;
        EXPECT_EQ(was_coded, coded);
        EXPECT_EQ(back.width, 1704u);
        EXPECT_EQ(back.height, 700u);
        EXPECT_EQ(back.bits, page.bits);
        ASSERT_TRUE(read(written(page, coded), coded ? ImageRows::coded : ImageRows::raw, &back, &error));
        EXPECT_EQ(back.bits, page.bits);
    }
}

TEST_F(ImageFileIoTest, ReadingLeavesTheCodecResidencyAsItWas)
{
    // Written before LINE_CODEC is set, so the setting can affect only the reads.
    const Bytes file = written(noisy_page(16, 3, 1), true);
    ::setenv("LINE_CODEC", "off", 1);
    Bitmap back;
    std::string error;
    // EXPECT rather than ASSERT: a failure must still reach the unsetenv below, or the setting
    // would leak into later tests in this process.
    EXPECT_TRUE(read(file, ImageRows::detect, &back, &error)) << error;
    EXPECT_STREQ(std::getenv("LINE_CODEC"), "off");
    ::unsetenv("LINE_CODEC");
    EXPECT_TRUE(read(file, ImageRows::coded, &back, &error)) << error;
    EXPECT_EQ(std::getenv("LINE_CODEC"), nullptr);
}

TEST_F(ImageFileIoTest, CapturedFileWithoutClosingRecordIsRead)
{
    // Records ending exactly at a buffer's end (1-byte rows: 40960 a buffer)
    // and then at the end of the file, as a capture leaves them.
    Bytes file = header(1, 40960);
    // The line numbers start at 97, not 0, and end at 97 + 40959 = 41056, which still fits 16
    // bits.
    for (int i = 0; i < 40960; ++i) file += record("\x35\x5E", static_cast<uint16_t>(97 + i));
    Bitmap back;
    std::string error;
    ASSERT_TRUE(read(file, ImageRows::detect, &back, &error)) << error;
    EXPECT_EQ(back.height, 40960u);
    // In memory the leftmost pixel is the high bit, the reverse of the raw file's order, so
    // "X......." is 0x80 here.
    EXPECT_EQ(back.row(40959)[0], 0x80);
}

struct BadFile {
    const char* name;
    Bytes bytes;
    ImageRows how;
    const char* message_part;
};

TEST_F(ImageFileIoTest, DamagedFilesFailWithAClearMessage)
{
    // 0x35 0x5E decodes to a full 8 pixels, so the cases that put it first must fail at row 1.
    // Changing 0x5E to 0x5C turns the last run from white 7 (1111) into white 6 (1110), giving 1 +
    // 6 = 7 pixels. The cut record keeps 5 of its 6 bytes: the prefix and one data byte.
    const Bytes good_row = record("\x35\x5E", 0);
    const BadFile cases[] = {
        {"row_bytes 0", header(0, 1) + "\x01", ImageRows::detect, "0 bytes a row"},
        {"row_bytes above the row buffer", header(40961, 1), ImageRows::detect, "40961 bytes a row"},
        {"a record that decodes to 7 bits", header(1, 2) + good_row + record("\x35\x5C", 1), ImageRows::coded,
         "row 1: record decodes to 7 pixels, not 8"},
        {"a record cut short", header(1, 2) + good_row + record("\x35\x5E", 1).substr(0, 5), ImageRows::detect,
         "row 1: record cut short"},
        {"a record longer than the record buffer", header(1, 1) + record(Bytes(2011, '\0'), 0), ImageRows::detect,
         "row 0: record of 2011 bytes"},
        {"no records at all, read as coded", header(1, 0), ImageRows::coded, "no line records"},
        {"a bad code", header(1, 1) + record("\xD8", 0), ImageRows::detect, "nothing (bad code)"},
        {"no rows at all", header(1, 0) + record("", 0), ImageRows::detect, "no rows"},
        {"raw file with no whole row", header(4, 1) + "\x01\x02", ImageRows::raw, "no rows"},
    };
    for (const BadFile& c : cases) {
        Bitmap back;
        std::string error;
        EXPECT_FALSE(read(c.bytes, c.how, &back, &error)) << c.name;
        EXPECT_NE(error.find(c.message_part), std::string::npos) << c.name << ": " << error;
        // A failed read must leave the page empty, even when an earlier row was good.
        EXPECT_EQ(back.width, 0u) << c.name;
    }
    Bitmap back;
    std::string error;
    EXPECT_FALSE(read_image_file(path("missing.img"), ImageRows::detect, &back, &error));
    EXPECT_FALSE(read_image_file(dir_, ImageRows::detect, &back, &error));
}

TEST_F(ImageFileIoTest, MoreThan65535RowsAreRefusedBothWays)
{
    Bytes file = header(1, 65535);
    const Bytes white_row = record("\x98", 0);  // white 8 = 10011
    // One record more than the header's count, and one row more than 16 bits can count.
    for (int i = 0; i < 65536; ++i) file += white_row;
    Bitmap back;
    std::string error;
    EXPECT_FALSE(read(file, ImageRows::coded, &back, &error));
    EXPECT_NE(error.find("65535"), std::string::npos) << error;

    MemoryOut out;
    EXPECT_FALSE(write_image_file(Bitmap(8, 65536), true, out.file, &error));
    EXPECT_NE(error.find("65535"), std::string::npos) << error;
    // The largest height that fits, so the refusal above is shown to start exactly one row later.
    EXPECT_TRUE(write_image_file(Bitmap(8, 65535), true, out.file, &error)) << error;
}

TEST_F(ImageFileIoTest, WidthLimitsFollowTheRowBufferAndTheCodedCount)
{
    // Raw: 327680 pixels are 40960 bytes, exactly the row buffer, and one more pixel needs another
    // byte. Coded: 65528 pixels are 8191 bytes, while 65529 round up to 8192 bytes, or 65536
    // pixels, just past 16 bits.
    struct {
        uint32_t width;
        bool coded;
        bool fits;
    } cases[] = {
        {327680, false, true}, {327681, false, false}, {65528, true, true}, {65529, true, false},
    };
    for (const auto& c : cases) {
        const std::string limit = image_file_limit(Bitmap(c.width, 1), c.coded);
        EXPECT_EQ(limit.empty(), c.fits) << c.width << " " << limit;
    }
    // The widest coded row still reads back through the viewer.
    const Bitmap wide(65528, 2);
    Bitmap back;
    std::string error;
    ASSERT_TRUE(read(written(wide, true), ImageRows::coded, &back, &error)) << error;
    EXPECT_EQ(back.width, 65528u);
}

TEST_F(ImageFileIoTest, ARowCodingPastTheRecordBufferIsRefused)
{
    // Alternate pixels: 4.5 bits a pixel, so 4000 pixels need ~2250 bytes.
    Bitmap page(4000, 1);
    for (uint32_t x = 0; x < 4000; x += 2) page.set_ink(x, 0);
    MemoryOut out;
    std::string error;
    EXPECT_FALSE(write_image_file(page, true, out.file, &error));
    EXPECT_NE(error.find("row 0"), std::string::npos) << error;
    // The same row is only 4000 / 8 = 500 bytes raw, so the refusal belongs to the coding and not
    // to the page.
    EXPECT_TRUE(write_image_file(page, false, out.file, &error)) << error;

    // A tall page is coded in parts; the first row that does not fit is
    // the one named, whichever part meets it first.
    Bitmap tall(4000, 1200);
    for (uint32_t y : {1000u, 700u})
        for (uint32_t x = 0; x < 4000; x += 2) tall.set_ink(x, y);
    EXPECT_FALSE(write_image_file(tall, true, out.file, &error));
    // Row 1000 is too long as well, so naming it would mean the parts' finishing order had decided
    // the message.
    EXPECT_NE(error.find("row 700 "), std::string::npos) << error;
}

}  // namespace
