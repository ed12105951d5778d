// Font files: reading, validation by OCR0, the code table, the writers.
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ocr/ocr.h"
#include "platform/dos_files.h"
#include "tests/ocr/font_fixture.h"
#include "tests/support/fake_console.h"

namespace {

using font_fixture::file_bytes;
using font_fixture::records_with_codes;

// Each test runs in a scratch directory of its own, with a fresh engine.
class FontFileTest : public ::testing::Test {
protected:
    // The engine is one global object shared by the whole test program, so it is replaced first; a
    // font or handle left by an earlier test would otherwise leak into this one.
    void SetUp() override
    {
        ocr = OcrEngine{};
        // mkdtemp overwrites the six X characters in place, which is why this is a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/ocr_font_file_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        previous_ = std::filesystem::current_path();
        // Working inside the directory lets tests use short relative names. The name field takes
        // at most 35 characters, and the scratch path alone uses 25 of them.
        std::filesystem::current_path(dir_);
    }
    void TearDown() override
    {
        // Leave the directory before deleting it, so that the process does not go on with a
        // working directory that no longer exists.
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }

    static void write_file(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static std::vector<uint8_t> read_file(const std::string& name)
    {
        std::ifstream in(name, std::ios::binary);
        // Stream buffer iterators hand over the raw bytes; formatted extraction would skip bytes
        // that look like white space. A file that does not open gives an empty vector.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void set_name(const std::string& name)
    {
        // With 35 characters the closing zero lands at index 35. A failed ASSERT returns from this
        // helper only, so the calling test runs on with the old name.
        ASSERT_LE(name.size(), 35u);
        std::copy(name.begin(), name.end(), ocr.file.file_name);
        ocr.file.file_name[name.size()] = 0;
    }
    // Reads the file through font_read, closes it, runs OCR0.
    static bool read_and_validate(const std::string& name)
    {
        set_name(name);
        // Starting from kNoHandle shows whether font_read handed out a handle. It can do so even
        // when it returns false, as with a directory that opens but cannot be read, so the close
        // depends on the handle and not on the result. OCR0 runs only after a successful read.
        uint16_t handle = kNoHandle;
        const bool read = font_read(&handle);
        if (handle != kNoHandle) dos_close(handle);
        return read && OCR0();
    }
    static int open_descriptors()
    {
        // The count includes the entries "." and ".." and the descriptor that opendir itself uses.
        // These are the same in each call, so only the difference between two counts means
        // anything.
        int count = 0;
        DIR* fds = opendir("/proc/self/fd");
        while (readdir(fds) != nullptr) ++count;
        closedir(fds);
        return count;
    }
    static const uint8_t* font_bytes() { return reinterpret_cast<const uint8_t*>(&ocr.font); }

    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

// Codes start at 1 and run up to count, so they are distinct and avoid 0 and 255 for the counts
// used here, at most 114.
std::vector<uint8_t> codes_up_to(int count)
{
    std::vector<uint8_t> codes;
    for (int i = 0; i < count; ++i) codes.push_back(static_cast<uint8_t>(i + 1));
    return codes;
}

TEST_F(FontFileTest, ValidityDependsOnAnEndMarkInsideTheBuffer)
{
    const std::vector<uint8_t> empty_font = file_bytes({});
    const std::vector<uint8_t> header_only(empty_font.begin(), empty_font.end() - 1);
    std::vector<uint8_t> partial_tail = file_bytes(records_with_codes({7, 8}));
    // These five bytes follow the end mark within slot 2. They raise bytes_read to 438 but must
    // not change the record count.
    partial_tail.insert(partial_tail.end(), {0x00, 9, 1, 2, 3});  // a record cut short
    // 113 records: the end mark is the first byte of slot 113, file byte 16416.
    const std::vector<uint8_t> full = file_bytes(records_with_codes(codes_up_to(113)));
    // A 114th record where the end mark would be; the mark follows at byte
    // 16560, outside what is read.
    const std::vector<uint8_t> overfull = file_bytes(records_with_codes(codes_up_to(114)));
    // Longer than the buffer, the end mark in slot 100.
    std::vector<uint8_t> long_file = file_bytes(records_with_codes(codes_up_to(100)));
    // The file has 14545 bytes before this and its end mark is at byte 14544. The filler takes it
    // past the 16528 bytes that are read, so the read is cut off while the mark is still inside.
    long_file.resize(20000, 0x55);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool valid;
        // A font without an end mark reports 0 records, even when whole records were read, as in
        // the case with 114.
        uint8_t records;
        uint16_t bytes_read;
    };
    const Case cases[] = {
        {"empty font", empty_font, true, 0, 145},
        {"header only", header_only, false, 0, 144},
        {"empty file", {}, false, 0, 0},
        {"three records", file_bytes(records_with_codes({65, 66, 67})), true, 3, 145 + 3 * 144},
        {"cut record after the end mark", partial_tail, true, 2, 145 + 2 * 144 + 5},
        {"113 records", full, true, 113, 16417},
        {"114th record in slot 113", overfull, false, 0, 16528},
        {"longer than the buffer", long_file, true, 100, 16528},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh engine for each case, so that a rejected font cannot pass on counts left by the
        // case before.
        ocr = OcrEngine{};
        write_file("font.fnt", c.bytes);
        EXPECT_EQ(read_and_validate("font.fnt"), c.valid);
        EXPECT_EQ(ocr.record_count, c.records);
        EXPECT_EQ(ocr.file.bytes_read, c.bytes_read);
    }
}

TEST_F(FontFileTest, EmptyFontMapsNoCode)
{
    write_file("empty.fnt", file_bytes({}));
    ASSERT_TRUE(read_and_validate("empty.fnt"));
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int code = 0; code < 256; ++code) EXPECT_EQ(ocr_find_reference(static_cast<uint8_t>(code)), kNoRecord);
}

TEST_F(FontFileTest, CodeTableMapsEachCodeToItsFirstRecord)
{
    // Slots: 0 code 65, 1 code 255, 2 code 66, 3 code 65 again, 4 code 0.
    write_file("dup.fnt", file_bytes(records_with_codes({65, 255, 66, 65, 0})));
    ASSERT_TRUE(read_and_validate("dup.fnt"));
    EXPECT_EQ(ocr.record_count, 5);
    EXPECT_EQ(ocr_find_reference(65), 0);
    EXPECT_EQ(ocr_find_reference(66), 2);
    EXPECT_EQ(ocr_find_reference(0), 4);
    // Slot 1 carries code 255 and is counted among the five records, yet looking the code up finds
    // nothing.
    EXPECT_EQ(ocr_find_reference(255), kNoRecord);
    EXPECT_EQ(ocr_find_reference(67), kNoRecord);
}

TEST_F(FontFileTest, RecordsAfterTheEndMarkAreNotFound)
{
    std::vector<uint8_t> bytes = file_bytes(records_with_codes({10}));
    std::vector<uint8_t> hidden = file_bytes(records_with_codes({11}));
    // The second header is dropped, so only the record with code 11 and its own end mark follow
    // the first end mark.
    bytes.insert(bytes.end(), hidden.begin() + kHeaderBytes, hidden.end());
    write_file("hidden.fnt", bytes);
    ASSERT_TRUE(read_and_validate("hidden.fnt"));
    EXPECT_EQ(ocr.record_count, 1);
    EXPECT_EQ(ocr_find_reference(10), 0);
    EXPECT_EQ(ocr_find_reference(11), kNoRecord);
}

TEST_F(FontFileTest, RejectedFontLeavesNoCodeMapped)
{
    write_file("good.fnt", file_bytes(records_with_codes({1, 2})));
    ASSERT_TRUE(read_and_validate("good.fnt"));
    // Set by hand, so that the check below shows that rejecting a font also drops the held dilated
    // reference.
    ocr.dilated_reference.held = true;
    write_file("noend.fnt", {1, 2, 3});
    EXPECT_FALSE(read_and_validate("noend.fnt"));
    EXPECT_EQ(ocr.record_count, 0);
    EXPECT_FALSE(ocr.dilated_reference.held);
    // Code 0 matters here: the slots behind the three bytes read are all zero, and a table built
    // from them would map code 0 to slot 0.
    EXPECT_EQ(ocr_find_reference(0), kNoRecord);
    EXPECT_EQ(ocr_find_reference(1), kNoRecord);
}

TEST_F(FontFileTest, OCR0BuildsThePopcountTable)
{
    write_file("empty.fnt", file_bytes({}));
    ASSERT_TRUE(read_and_validate("empty.fnt"));
    EXPECT_EQ(ocr.popcount[0x00], 0);
    EXPECT_EQ(ocr.popcount[0x01], 1);
    EXPECT_EQ(ocr.popcount[0x80], 1);
    EXPECT_EQ(ocr.popcount[0x5A], 4);
    EXPECT_EQ(ocr.popcount[0x7F], 7);
    EXPECT_EQ(ocr.popcount[0xFF], 8);
}

TEST_F(FontFileTest, ReadClearsTheWholeBufferFirst)
{
    write_file("long.fnt", file_bytes(records_with_codes(codes_up_to(50))));
    write_file("short.fnt", file_bytes({}));
    ASSERT_TRUE(read_and_validate("long.fnt"));
    ASSERT_TRUE(read_and_validate("short.fnt"));
    // The first 145 bytes belong to the short font, header and end mark. Anything other than zero
    // after them would be left over from the 50 records.
    for (int i = 145; i < kFontBufferBytes; ++i) ASSERT_EQ(font_bytes()[i], 0) << i;
}

TEST_F(FontFileTest, MissingFileKeepsThePreviousFont)
{
    write_file("font.fnt", file_bytes(records_with_codes({42})));
    ASSERT_TRUE(read_and_validate("font.fnt"));
    set_name("missing.fnt");
    // Starts as something other than kNoHandle, so the check below proves that font_read wrote it.
    uint16_t handle = 0;
    EXPECT_FALSE(font_read(&handle));
    EXPECT_EQ(handle, kNoHandle);
    EXPECT_EQ(font_bytes()[0], 1);
    EXPECT_EQ(ocr.font.slots[0].code, 42);
    EXPECT_EQ(ocr.font.slots[1].mark, kEndMark);
}

TEST_F(FontFileTest, ReadErrorGivesTheHandleAndAClearedBuffer)
{
    write_file("font.fnt", file_bytes(records_with_codes({42})));
    ASSERT_TRUE(read_and_validate("font.fnt"));
    std::filesystem::create_directory("folder");  // opens, but cannot be read
    set_name("folder");
    uint16_t handle = kNoHandle;
    EXPECT_FALSE(font_read(&handle));
    ASSERT_NE(handle, kNoHandle);
    EXPECT_TRUE(dos_close(handle));
    // Unlike a missing file, which leaves the old font alone, a failed read has already cleared
    // the buffer: clearing comes after the open and before the read.
    for (int i = 0; i < kFontBufferBytes; ++i) ASSERT_EQ(font_bytes()[i], 0) << i;
}

TEST_F(FontFileTest, LoadPromptsForTheNameAndLeavesTheFileOpen)
{
    write_file("tiny.fnt", file_bytes(records_with_codes({30, 45})));
    FakeConsole console("tiny.fnt\r");
    uint16_t handle = kNoHandle;
    ASSERT_TRUE(font_load(&handle));
    EXPECT_EQ(console.screen(), "\r\n\nFONT FILENAME: tiny.fnt");
    EXPECT_STREQ(ocr.file.file_name, "tiny.fnt");
    ASSERT_NE(handle, kNoHandle);
    // The caller owns the handle after font_load, and closes it before validating the font.
    EXPECT_TRUE(dos_close(handle));
    EXPECT_TRUE(OCR0());
    EXPECT_EQ(ocr.record_count, 2);
}

TEST_F(FontFileTest, ReloadReadsTheHeldNameAndCloses)
{
    write_file("font.fnt", file_bytes(records_with_codes({1, 2, 3})));
    set_name("font.fnt");
    // Taken before the reload, so that an equal count afterwards shows the file was closed, both
    // after success and after a missing name.
    const int before = open_descriptors();
    uint16_t bytes_read = 0;
    ASSERT_TRUE(font_reload(&bytes_read));
    EXPECT_EQ(bytes_read, 145 + 3 * 144);
    EXPECT_EQ(open_descriptors(), before);
    EXPECT_EQ(ocr.font.slots[2].code, 3);

    set_name("missing.fnt");
    EXPECT_FALSE(font_reload(&bytes_read));
    EXPECT_EQ(open_descriptors(), before);
}

TEST_F(FontFileTest, SaveWritesTheFirstBytesOfTheBuffer)
{
    write_file("font.fnt", file_bytes(records_with_codes({5, 6})));
    ASSERT_TRUE(read_and_validate("font.fnt"));
    FakeConsole console("copy.fnt\r");
    // The size is that of the source file, 433 bytes: header, two records and the end mark. One
    // byte less would lose the mark and the copy would not be valid.
    ASSERT_TRUE(font_save(145 + 2 * 144));
    EXPECT_EQ(console.screen(), "\r\n\nFONT FILENAME: copy.fnt");
    EXPECT_EQ(read_file("copy.fnt"), read_file("font.fnt"));
}

TEST_F(FontFileTest, NewFontKeepsTheHeaderAndEndsAtOnce)
{
    write_file("font.fnt", file_bytes(records_with_codes({5, 6})));
    ASSERT_TRUE(read_and_validate("font.fnt"));
    FakeConsole console("new.fnt\r");
    ASSERT_TRUE(font_new());
    std::vector<uint8_t> expected(145);
    // The header's first byte is written as 0 where the fixture had 1; the other 143 keep their
    // values 2 to 144.
    expected[0] = 0;
    for (int i = 1; i < 144; ++i) expected[i] = static_cast<uint8_t>(i + 1);
    expected[144] = 0xFF;
    EXPECT_EQ(read_file("new.fnt"), expected);
    // The records behind slot 0 are still in the buffer: only the mark changed.
    EXPECT_EQ(ocr.font.slots[0].code, 5);
    EXPECT_EQ(ocr.font.slots[1].code, 6);
}

TEST_F(FontFileTest, SaveFailuresAreReportedAndCloseTheFile)
{
    const int before = open_descriptors();
    {
        // The device opens normally and fails on write, so this reaches the path where a file is
        // already open and has to be closed.
        FakeConsole console("/dev/full\r");  // every write there fails
        EXPECT_FALSE(font_save(145));
    }
    EXPECT_EQ(open_descriptors(), before);
    EXPECT_EQ(ocr.file.handle, kNoHandle);
    {
        FakeConsole console("no/such/folder.fnt\r");
        EXPECT_FALSE(font_save(145));
    }
    {
        FakeConsole console("never.fnt\r");
        // One byte more than the buffer holds would be read from beyond it. The size is checked
        // before a name is asked for, so no file is created either.
        EXPECT_FALSE(font_save(kFontBufferBytes + 1));
        EXPECT_EQ(console.screen(), "");  // refused before the prompt
    }
    EXPECT_FALSE(std::filesystem::exists("never.fnt"));
}

}  // namespace
