/*
 * Exercises file access through 16-bit handles: create, open, read, write, rewind and close, with
 * kNoHandle, -1 or false as the failure results. The fixture moves the process into a temporary
 * directory, so the relative names in the tests land there, and sets LC_ALL, which decides how
 * file names are converted. The last test also looks into the shared read-ahead slots and expects
 * them free once its handles are closed.
 */
#include "platform/dos_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test in a fresh directory of its own, with the locale it sets.
class DosFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so the name has to be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/dos_files_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        directory_ = name;
        ASSERT_EQ(chdir(name), 0);
        const char* old = std::getenv("LC_ALL");
        // An unset LC_ALL differs from an empty one, so the flag records which it was. The value
        // is copied before setenv, which may invalidate the pointer from getenv.
        had_locale_ = old != nullptr;
        if (had_locale_) old_locale_ = old;
        setenv("LC_ALL", "C.UTF-8", 1);
    }
    void TearDown() override
    {
        if (had_locale_) {
            setenv("LC_ALL", old_locale_.c_str(), 1);
        } else {
            unsetenv("LC_ALL");
        }
        // Step out of the directory before deleting it; if that fails, it is left on disk.
        if (chdir("/") != 0) return;
        std::filesystem::remove_all(directory_);
    }

    static std::string contents(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string directory_;
    bool had_locale_ = false;
    std::string old_locale_;
};

TEST_F(DosFiles, CreateReplacesAnExistingFile)
{
    {
        // The temporary stream closes at the end of the statement, so the old content is on disk
        // before dos_create runs.
        std::ofstream("font.fnt") << "A MUCH LONGER OLD CONTENT";
    }
    const uint16_t handle = dos_create("font.fnt");
    ASSERT_NE(handle, kNoHandle);
    EXPECT_TRUE(dos_write(handle, "NEW", 3));
    EXPECT_TRUE(dos_close(handle));
    EXPECT_EQ(contents("font.fnt"), "NEW");
}

TEST_F(DosFiles, CreateUsesTheUmask)
{
    const mode_t old = umask(027);
    const uint16_t handle = dos_create("plain.fnt");
    // Restored before the first assertion, so a failure cannot leave the changed mask to later
    // tests.
    umask(old);
    ASSERT_NE(handle, kNoHandle);
    EXPECT_TRUE(dos_close(handle));
    struct stat info = {};
    ASSERT_EQ(stat("plain.fnt", &info), 0);
    // Mode 0666 without the bits of 027 is 0640.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(DosFiles, ReadGivesCountsThenZeroAndRewindStartsAgain)
{
    {
        std::ofstream("data.bin", std::ios::binary) << "0123456789";
    }
    const uint16_t handle = dos_open("data.bin");
    ASSERT_NE(handle, kNoHandle);
    char buffer[16] = {};
    EXPECT_EQ(dos_read(handle, buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    // Ten bytes less the four already read leave six, so a request for 16 comes back short; only
    // the next read gives 0.
    EXPECT_EQ(dos_read(handle, buffer, 16), 6);
    EXPECT_EQ(std::string(buffer, 6), "456789");
    EXPECT_EQ(dos_read(handle, buffer, 16), 0);
    EXPECT_TRUE(dos_rewind(handle));
    EXPECT_EQ(dos_read(handle, buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "01");
    // A file open for reading cannot be written.
    EXPECT_FALSE(dos_write(handle, "x", 1));
    EXPECT_TRUE(dos_close(handle));
}

TEST_F(DosFiles, MissingFilesAndNoHandleFail)
{
    EXPECT_EQ(dos_open("nosuch.fnt"), kNoHandle);
    EXPECT_EQ(dos_open(""), kNoHandle);
    EXPECT_EQ(dos_create("nodir/new.fnt"), kNoHandle);
    char buffer[4];
    EXPECT_EQ(dos_read(kNoHandle, buffer, 4), -1);
    EXPECT_FALSE(dos_write(kNoHandle, "x", 1));
    EXPECT_FALSE(dos_rewind(kNoHandle));
    EXPECT_FALSE(dos_close(kNoHandle));
}

TEST_F(DosFiles, NameTooLongForThePathIsRefused)
{
    const std::string name(8000, 'a');
    EXPECT_EQ(dos_open(name.c_str()), kNoHandle);
    EXPECT_EQ(dos_create(name.c_str()), kNoHandle);
}

TEST_F(DosFiles, WriteThatCannotBeStoredFails)
{
    // On Linux /dev/full opens normally and fails each write for lack of space, so the error must
    // come from dos_write, not from the create or the close.
    const uint16_t handle = dos_create("/dev/full");
    ASSERT_NE(handle, kNoHandle);
    EXPECT_FALSE(dos_write(handle, "some bytes", 10));
    EXPECT_TRUE(dos_close(handle));
}

TEST_F(DosFiles, WriteOfNothingSucceeds)
{
    const uint16_t handle = dos_create("empty.fnt");
    ASSERT_NE(handle, kNoHandle);
    EXPECT_TRUE(dos_write(handle, "", 0));
    EXPECT_TRUE(dos_close(handle));
    EXPECT_EQ(contents("empty.fnt"), "");
}

// A name typed in CP437 is the UTF-8 name on a UTF-8 locale, the same
// bytes elsewhere.
TEST_F(DosFiles, Cp437NamesFollowTheLocale)
{
    // Byte 0x82 is U+00E9 in CP437, which UTF-8 writes as C3 A9.
    const uint16_t handle = dos_create("\x82t\x82.fnt");
    ASSERT_NE(handle, kNoHandle);
    EXPECT_TRUE(dos_close(handle));
    EXPECT_TRUE(std::filesystem::exists("\xc3\xa9t\xc3\xa9.fnt"));
    const uint16_t again = dos_open("\x82t\x82.fnt");
    EXPECT_NE(again, kNoHandle);
    dos_close(again);

    setenv("LC_ALL", "C", 1);
    const uint16_t raw = dos_create("\x82.fnt");
    ASSERT_NE(raw, kNoHandle);
    EXPECT_TRUE(dos_close(raw));
    EXPECT_TRUE(std::filesystem::exists("\x82.fnt"));
}

}  // namespace

// Reads of every size, across the read-ahead buffer's edges, give the file's
// bytes in order, for files in a read-ahead slot and for files beyond the
// slots; a rewind in the middle of held bytes starts again at byte 0.
TEST_F(DosFiles, ReadAheadHandsOutTheFileInOrder)
{
    // Three buffers and a remainder. The i / 251 term breaks the 256-byte period of i * 7: byte 0
    // is 0 but byte 256 is 1, so a block handed out twice or skipped shows up.
    std::string content(3 * kReadAheadBytes + 123, '\0');
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + i / 251);
    {
        std::ofstream("big.bin", std::ios::binary) << content;
    }
    // Two more than there are slots, all open at once, so at least two handles must read without
    // one.
    uint16_t handles[kReadAheadSlots + 2];
    for (uint16_t& handle : handles) {
        handle = dos_open("big.bin");
        ASSERT_NE(handle, kNoHandle);
    }
    const uint32_t sizes[] = {4, 1, 2010, kReadAheadBytes - 1, 3, kReadAheadBytes, 77, kReadAheadBytes + 5};
    for (uint16_t handle : handles) {
        std::string got;
        char buffer[2 * kReadAheadBytes];
        for (size_t i = 0; got.size() < content.size(); ++i) {
            const int32_t n = dos_read(handle, buffer, sizes[i % std::size(sizes)]);
            // A result of 0 or -1 would otherwise keep the loop from ending.
            ASSERT_GT(n, 0);
            got.append(buffer, static_cast<size_t>(n));
        }
        EXPECT_EQ(got, content);
        EXPECT_EQ(dos_read(handle, buffer, 4), 0);
        EXPECT_TRUE(dos_rewind(handle));
        ASSERT_EQ(dos_read(handle, buffer, 10), 10);
        // Ten bytes into the file; without a proper rewind the next read would go on with bytes 10
        // to 19.
        EXPECT_TRUE(dos_rewind(handle));
        ASSERT_EQ(dos_read(handle, buffer, 10), 10);
        EXPECT_EQ(std::string(buffer, 10), content.substr(0, 10));
    }
    for (uint16_t handle : handles) EXPECT_TRUE(dos_close(handle));
    for (const ReadAhead& slot : dos_file_state.slots) EXPECT_EQ(slot.handle, -1);
}
