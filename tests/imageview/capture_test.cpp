// The capture with a scripted line codec service: every ending of a capture,
// the status it gives, when function 3 is called, and the file it leaves,
// byte for byte.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <optional>

#include <gtest/gtest.h>

#include "tests/imageview/capture_fixture.h"
#include "tests/support/fake_console.h"

using namespace image_fixture;
using namespace capture_fixture;

namespace {

const std::string kPrompt = "\r\n\nIMAGE FILENAME: ";

class Capture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScratchImages::coded_reading(&service);
        descriptors = open_descriptors();
    }
    void TearDown() override { EXPECT_EQ(open_descriptors(), descriptors) << "a file left open"; }

    // Runs the capture with the file name typed at its prompt.
    bool capture(uint16_t* status)
    {
        FakeConsole console(service.name + "\r");
        const bool ok = image_capture(status);
        screen = console.screen();
        return ok;
    }

    ScratchImages scratch;
    ScriptedCapture service;
    std::string screen;
    int descriptors = 0;
};

// Endings once the file exists. Lines are numbered from 0 after the file is
// made; 97 to 2046 are kept, 2047 ends the capture.
TEST_F(Capture, EndingsAfterTheFileIsMade)
{
    struct Case {
        const char* what;
        std::map<uint32_t, int16_t> script;  // line n: function 2's result
        bool ok;
        uint16_t status;
        uint16_t header_rows;   // row_count in the file
        uint16_t records_to;    // records of lines 97 to this - 1
        uint32_t stops;         // calls of function 3 (0, 0, then -1)
        bool open_at_stop;      // the file still open when function 3 came
        uint32_t line_calls;    // calls of function 2, the first one included
    };
    const Case cases[] = {
        {"full capture: line 2047 ends it", {}, true, 1, 1950, 2047, 3, false, 2049},
        {"-3 at n 600", {{600, -3}}, true, 1, 503, 600, 0, false, 602},
        {"-5 at n 40: the header alone", {{40, -5}}, true, 1, 0, 97, 0, false, 42},
        {"-3 at n 97, the first line kept", {{97, -3}}, true, 1, 0, 97, 0, false, 99},
        {"-5 at n 98", {{98, -5}}, true, 1, 1, 98, 0, false, 100},
        {"-3 at n 2046, the last line kept", {{2046, -3}}, true, 1, 1949, 2046, 0, false, 2048},
        {"-2 at n 300", {{300, -2}}, false, 0xFFFE, 1950, 300, 0, false, 302},
        {"0 at n 50", {{50, 0}}, false, 0, 1950, 97, 0, false, 52},
        {"-4 at n 1000", {{1000, -4}}, false, 0xFFFC, 1950, 1000, 0, false, 1002},
        {"-32768 at n 2000", {{2000, -32768}}, false, 0x8000, 1950, 2000, 0, false, 2002},
        {"2011 bytes at n 150: longer than the room", {{150, 2011}}, false, 1, 1950, 150, 3, true, 152},
        {"2011 bytes at n 20, a dropped line", {{20, 2011}}, false, 1, 1950, 97, 3, true, 22},
        {"32767 bytes at n 2047, the ending line", {{2047, 32767}}, false, 1, 1950, 2047, 3, true, 2049},
        {"2010 bytes at n 100: exactly the room", {{100, 2010}, {101, -3}}, true, 1, 4, 101, 0, false, 103},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service = ScriptedCapture{};
        service.at_line = c.script;
        // A file of that name beforehand is replaced, not appended to.
        scratch.write("cap.img", Bytes(5000, 0xEE));
        uint16_t status = 0x7777;
        EXPECT_EQ(capture(&status), c.ok);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(screen, kPrompt + "cap.img");
        EXPECT_EQ(service.log, "open;start 0 96 1600 0;");
        EXPECT_EQ(service.line_calls, c.line_calls);
        EXPECT_TRUE(service.destinations_ok);
        EXPECT_EQ(service.stop_calls, c.stops);
        if (c.stops > 0) {
            EXPECT_EQ(service.file_open_at_first_stop, c.open_at_stop);
        }
        EXPECT_EQ(image_state.handle, kNoHandle);
        // The last call of function 2 left its result and word in the prefix.
        const uint32_t last_n = service.line_calls - 2;
        const uint16_t last_result = c.script.count(last_n) ? static_cast<uint16_t>(c.script.at(last_n))
                                                            : line_length(last_n + 1);
        EXPECT_EQ(image_state.record_buffer.length, last_result);
        EXPECT_EQ(image_state.record_buffer.line_info, line_word(last_n + 1));

        Bytes want = captured_file(c.header_rows, 97, c.records_to);
        if (c.script.count(100) && c.script.at(100) == 2010) {
            // The record of a full room: 2010 bytes of the fake's data.
            want = captured_file(c.header_rows, 97, 100);
            Bytes data(2010);
            for (uint32_t i = 0; i < data.size(); ++i) data[i] = line_byte(101, i);
            append(want, record(data, line_word(101)));
        }
        const Bytes got = file_bytes("cap.img");
        EXPECT_EQ(got.size(), want.size());
        EXPECT_TRUE(got == want);
        EXPECT_EQ(image_state.header.row_count, c.header_rows);
        EXPECT_STREQ(image_state.file_name, "cap.img");
    }
}

// A full capture rewrites nothing: a header changed in memory after the
// file was made stays as it was written on disk.
TEST_F(Capture, AFullCaptureWritesTheHeaderOnce)
{
    struct Tamper : ScriptedCapture {
        int16_t capture_line(uint8_t* data, uint16_t room, uint16_t* word) override
        {
            if (line_calls == 1000) image_state.header.reserved[0] = 0x77;
            return ScriptedCapture::capture_line(data, room, word);
        }
    } tamper;
    ScratchImages::coded_reading(&tamper);
    FakeConsole console("cap.img\r");
    uint16_t status = 0;
    EXPECT_TRUE(image_capture(&status));
    const Bytes got = file_bytes("cap.img");
    ASSERT_EQ(got.size(), captured_file(1950, 97, 2047).size());
    EXPECT_EQ(got[12], 0);
    EXPECT_TRUE(got == captured_file(1950, 97, 2047));
}

// Endings before the file: no prompt, nothing on disk changed.
TEST_F(Capture, EndingsBeforeTheFile)
{
    struct Case {
        const char* what;
        int16_t open, start;
        std::optional<int16_t> first;  // the first line's result, when not a line
        uint16_t status;
        const char* log;
        uint32_t line_calls, stops;
    };
    const Case cases[] = {
        {"open -1", -1, 0, {}, 0xFFFF, "open;", 0, 0},
        {"open -32768", -32768, 0, {}, 0x8000, "open;", 0, 0},
        {"start -6", 0, -6, {}, 0xFFFA, "open;start 0 96 1600 0;", 0, 0},
        {"first line 0", 0, 0, 0, 0, "open;start 0 96 1600 0;", 1, 0},
        {"first line -3", 0, 0, -3, 0xFFFD, "open;start 0 96 1600 0;", 1, 0},
        {"first line -1", 0, 0, -1, 0xFFFF, "open;start 0 96 1600 0;", 1, 0},
        {"first line 2011 bytes: too long", 0, 0, 2011, 1, "open;start 0 96 1600 0;", 1, 3},
    };
    const Bytes before(300, 0x5C);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service = ScriptedCapture{};
        service.open_result = c.open;
        service.start_result = c.start;
        if (c.first) service.first_gives(*c.first);
        scratch.write("cap.img", before);
        uint16_t status = 0x7777;
        EXPECT_FALSE(capture(&status));
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(screen, "");
        EXPECT_EQ(service.log, c.log);
        EXPECT_EQ(service.line_calls, c.line_calls);
        EXPECT_EQ(service.stop_calls, c.stops);
        EXPECT_TRUE(file_bytes("cap.img") == before);
    }
}

TEST_F(Capture, NoFileBeforeTheFirstLine)
{
    uint16_t status = 0;
    EXPECT_TRUE(capture(&status));
    EXPECT_TRUE(service.no_file_before_first_line);
}

TEST_F(Capture, WithoutTheServiceNothingHappens)
{
    ScratchImages::raw_reading();
    uint16_t status = 0;
    EXPECT_FALSE(capture(&status));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(screen, "");
    EXPECT_EQ(service.log, "");
    EXPECT_FALSE(std::filesystem::exists("cap.img"));
}

// Files that cannot be made or written: status 1, and function 3 only when
// a record could not be written.
TEST_F(Capture, AFileThatCannotBeMadeOrHoldNoHeader)
{
    // A folder that does not exist, and a full device for the header.
    for (const char* name : {"no-such-folder/cap.img", "/dev/full"}) {
        SCOPED_TRACE(name);
        service = ScriptedCapture{};
        service.name = name;
        uint16_t status = 0;
        EXPECT_FALSE(capture(&status));
        EXPECT_EQ(status, 1);
        EXPECT_EQ(service.stop_calls, 0u);
        EXPECT_EQ(service.line_calls, 1u);
        EXPECT_EQ(image_state.handle, kNoHandle);  // and closed: the fixture counts descriptors
    }
    EXPECT_FALSE(std::filesystem::exists("no-such-folder"));
}

// The file may grow only so far: the record that crosses the limit is
// stored in part, which is a failed write. Run in a child process, where the
// limit cannot touch the test's own files.
TEST_F(Capture, ARecordStoredInPartIsAFailedWrite)
{
    const Bytes whole = captured_file(1950, 97, 2047);
    const size_t limit = captured_file(1950, 97, 120).size() + 3;  // three bytes of line 120's record
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit size{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(10);
        uint16_t status = 0;
        if (capture(&status)) _exit(11);
        if (status != 1) _exit(12);
        if (service.stop_calls != 3 || !service.file_open_at_first_stop) _exit(13);
        if (service.line_calls != 1 + 121) _exit(14);
        if (image_state.handle != kNoHandle) _exit(15);
        _exit(0);
    }
    int wait_status = 0;
    ASSERT_EQ(waitpid(child, &wait_status, 0), child);
    ASSERT_TRUE(WIFEXITED(wait_status));
    EXPECT_EQ(WEXITSTATUS(wait_status), 0);
    EXPECT_TRUE(file_bytes("cap.img") == Bytes(whole.begin(), whole.begin() + static_cast<long>(limit)));
}

// The service ends the page, but the file cannot go back to its start (a
// pipe): the header is not rewritten and the capture fails, file closed.
TEST_F(Capture, AHeaderThatCannotBeRewritten)
{
    ASSERT_EQ(mkfifo("cap.img", 0600), 0);
    const int reader = open("cap.img", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    service.at_line = {{100, -3}};
    uint16_t status = 0;
    EXPECT_FALSE(capture(&status));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(service.stop_calls, 0u);
    EXPECT_EQ(image_state.handle, kNoHandle);
    Bytes got(70000);
    const ssize_t n = read(reader, got.data(), got.size());
    close(reader);
    ASSERT_GE(n, 0);
    got.resize(static_cast<size_t>(n));
    EXPECT_TRUE(got == captured_file(1950, 97, 100));
}

// A service that never says it has stopped is given up on, not waited for.
TEST_F(Capture, AStopThatNeverEndsIsGivenUp)
{
    service.stop_results.clear();
    service.stop_after = 0;
    uint16_t status = 0;
    EXPECT_TRUE(capture(&status));
    EXPECT_EQ(service.stop_calls, kCaptureStopCalls);
}

// The viewer's open image is closed when a capture makes its file, and the
// capture's handle is not kept after it is closed: a later load must not
// close a descriptor that by then names another file.
TEST_F(Capture, HandlesAreReleasedAndNeverClosedTwice)
{
    scratch.write("old.img", raw_file(200, 1950, 10));
    ScratchImages::raw_reading();
    ASSERT_TRUE(open_image("old.img"));
    EXPECT_EQ(open_descriptors(), descriptors + 1);

    ScratchImages::coded_reading(&service);
    service.at_line = {{40, -5}};
    uint16_t status = 0;
    EXPECT_TRUE(capture(&status));
    EXPECT_EQ(open_descriptors(), descriptors);
    EXPECT_EQ(image_state.handle, kNoHandle);

    const int other = open("old.img", O_RDONLY);
    ASSERT_GE(other, 0);
    ScratchImages::raw_reading();
    ASSERT_TRUE(open_image("cap.img"));  // the captured header alone, read raw
    EXPECT_EQ(image_state.rows_held, 0);
    EXPECT_NE(fcntl(other, F_GETFD), -1) << "the load closed a descriptor it does not own";
    close(other);
    dos_close(image_state.handle);
    image_state.handle = kNoHandle;
}

TEST_F(Capture, FinalizeAndCloseWithoutAFile)
{
    image_state.handle = kNoHandle;
    EXPECT_FALSE(image_finalize());
    EXPECT_TRUE(image_close(true));
    EXPECT_FALSE(image_close(false));
    EXPECT_FALSE(image_write("x", 1));
}

}  // namespace
