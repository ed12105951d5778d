// Writing a font where it cannot be stored: a full disk (/dev/full takes
// nothing), a folder that does not exist. font_save and font_new report the
// failure and leave no file open; a font that can be stored is written whole.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "ocr/ocr.h"
#include "platform/dos_files.h"
#include "tests/fonteval/font_fixture.h"
#include "tests/support/fake_console.h"

namespace {

// A font of one record in FontBuffer, as a font builder would hold it.
void hold_one_record_font()
{
    ocr = OcrEngine{};
    const std::string bytes = font_bytes({{'A', {{2, 2, 9, 9}}}});
    std::memcpy(&ocr.font, bytes.data(), bytes.size());
}

constexpr uint16_t kOneRecord = 144 * 2 + 1;

struct Target {
    const char* name;
    bool stored;
};

TEST(FullDisk, FontSaveReportsWhatCannotBeStored)
{
    ScratchDirectory directory;
    const Target targets[] = {
        {"/dev/full", false},
        {"nofolder/f.fnt", false},
        {"f.fnt", true},
    };
    for (const Target& t : targets) {
        SCOPED_TRACE(t.name);
        hold_one_record_font();
        FakeConsole console(std::string(t.name) + "\r");
        EXPECT_EQ(font_save(kOneRecord), t.stored);
        EXPECT_EQ(ocr.file.handle, kNoHandle);
        EXPECT_EQ(console.screen(), std::string("\r\n\nFONT FILENAME: ") + t.name);
    }
    EXPECT_EQ(read_file(directory.path() / "f.fnt"), font_bytes({{'A', {{2, 2, 9, 9}}}}));
}

TEST(FullDisk, FontNewReportsAFullDisk)
{
    hold_one_record_font();
    FakeConsole console("/dev/full\r");
    EXPECT_FALSE(font_new());
    EXPECT_EQ(ocr.file.handle, kNoHandle);
}

}  // namespace
