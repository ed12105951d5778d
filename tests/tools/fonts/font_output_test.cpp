// Font files written from FontBuffer through the engine's font writer, and
// read back with the engine's validation.
#include <gtest/gtest.h>

#include <cstring>

#include "ocr/ocr.h"
#include "platform/dos_files.h"
#include "tests/tools/fontbuild/fontbuild_fixture.h"
#include "tools/fonts/font_output.h"

namespace {

class FontOutputTest : public ::testing::Test {
protected:
    ScratchFolder folder;
    void SetUp() override { ocr = OcrEngine{}; }

    // n records of codes 1, 2, ..., each with its code in bitmap row 0,
    // then the end mark (none when n is 114: the buffer is full of records).
    static void fill(int n)
    {
        std::memset(&ocr.font, 0, sizeof ocr.font);
        std::memcpy(ocr.font.header, "\0title", 6);
        for (int i = 0; i < n && i < kWholeSlots; ++i) {
            ocr.font.slots[i].code = static_cast<uint8_t>(i + 1);
            ocr.font.slots[i].bitmap[0] = static_cast<uint32_t>(i + 1);
        }
        if (n < kWholeSlots) {
            ocr.font.slots[n].mark = kEndMark;
        } else if (n == kWholeSlots) {
            ocr.font.last_slot[0] = kEndMark;
        }
    }
};

TEST_F(FontOutputTest, RecordCountIsTheSlotsBeforeTheEndMark)
{
    for (const int n : {0, 1, 112, 113}) {
        fill(n);
        EXPECT_EQ(font_record_count(), n);
    }
    fill(114);
    EXPECT_EQ(font_record_count(), -1);
}

TEST_F(FontOutputTest, WritesHeaderRecordsAndOneEndMarkByte)
{
    for (const int n : {0, 3, 113}) {
        SCOPED_TRACE(n);
        fill(n);
        const std::string path = folder.file(std::to_string(n).insert(0, 1, 'f') + ".fnt");
        std::string error;
        ASSERT_TRUE(write_font_file(path, &error)) << error;
        const std::string bytes = read_bytes(path);
        ASSERT_EQ(bytes.size(), 144u * (n + 1) + 1);
        EXPECT_EQ(bytes.substr(0, 6), std::string("\0title", 6));
        EXPECT_EQ(static_cast<uint8_t>(bytes.back()), kEndMark);
        const std::vector<ReferenceRecord> records = records_of(bytes);
        ASSERT_EQ(records.size(), static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(records[i].code, i + 1);
            EXPECT_EQ(records[i].bitmap[0], static_cast<uint32_t>(i + 1));
        }
        // Read back, the engine accepts it with the same records.
        ocr = OcrEngine{};
        ASSERT_TRUE(read_font_file(path, &error)) << error;
        EXPECT_EQ(ocr.record_count, n);
        if (n > 0) {
            EXPECT_EQ(ocr_find_reference(static_cast<uint8_t>(n)), n - 1);
        }
    }
    // Nothing but the finished files is left in the folder.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"f0.fnt", "f113.fnt", "f3.fnt"}));
}

TEST_F(FontOutputTest, MoreThan113ReferencesAreRefusedAndTheOldFileKept)
{
    const std::string path = folder.file("full.fnt");
    write_bytes(path, "earlier");
    fill(114);
    std::string error;
    EXPECT_FALSE(write_font_file(path, &error));
    EXPECT_EQ(error, "a font file holds at most 113 references; this font has more");
    EXPECT_EQ(read_bytes(path), "earlier");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"full.fnt"});
}

TEST_F(FontOutputTest, StandardOutputIsNoPlaceForAFont)
{
    fill(1);
    std::string error;
    EXPECT_FALSE(write_font_file("-", &error));
    EXPECT_EQ(error, "a font file needs a name; it cannot go to standard output");
}

TEST_F(FontOutputTest, NamesBeyondTheConsoleBufferAndOutsideAsciiAreWritten)
{
    // The file name buffer of the dialogue holds 35 characters; the writer
    // takes a name of any length. A UTF-8 name in a UTF-8 locale reaches the
    // file system as typed.
    setenv("LC_ALL", "C.UTF-8", 1);
    fill(2);
    const std::string path = folder.file("a-rather-long-name-for-a-font-file-built-here-Ç.fnt");
    std::string error;
    ASSERT_TRUE(write_font_file(path, &error)) << error;
    unsetenv("LC_ALL");
    EXPECT_EQ(read_bytes(path).size(), 144u * 3 + 1);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"a-rather-long-name-for-a-font-file-built-here-Ç.fnt"});
    // The dialogue's file name buffer is not touched by it.
    EXPECT_EQ(ocr.file.file_name[0], '\0');
}

TEST_F(FontOutputTest, FontWriteWritesTheFirstBytesUnderTheGivenName)
{
    fill(1);
    const std::string path = folder.file("plain.fnt");
    EXPECT_TRUE(font_write(path.c_str(), 144 * 2 + 1));
    EXPECT_EQ(read_bytes(path), std::string(reinterpret_cast<const char*>(&ocr.font), 144 * 2 + 1));
    EXPECT_EQ(ocr.file.handle, kNoHandle);
    EXPECT_FALSE(font_write(path.c_str(), kFontBufferBytes + 1));
    EXPECT_FALSE(font_write(folder.file("none/plain.fnt").c_str(), 145));
    EXPECT_EQ(ocr.file.handle, kNoHandle);
}

TEST_F(FontOutputTest, ReadingRefusesFilesWithoutAnEndMark)
{
    const std::string path = folder.file("noend.fnt");
    write_bytes(path, std::string(144 * 3, '\0'));
    std::string error;
    EXPECT_FALSE(read_font_file(path, &error));
    EXPECT_EQ(error, path + ": not a valid font file: no end mark within its first 113 references");
    EXPECT_FALSE(read_font_file(folder.path().string(), &error));
    EXPECT_EQ(error, folder.path().string() + ": Is a directory");
}

}  // namespace
