// A capture that the disk cannot hold to its end, through the built-in
// line codec service and its scanner, and what the viewer makes of the file
// it leaves: the capture fails with status 1 and closes the file; the file
// holds the header and the records up to the one cut short. The viewer
// shows the rows before the cut; a cut within a record's prefix is where
// the data ends, one within its data makes the refill that reaches it say
// "UNABLE TO LOAD IMAGE".
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "imageview/image_capture.h"
#include "tests/imageview/image_fixture.h"
#include "tests/support/fake_console.h"

using namespace image_fixture;
using namespace std::string_literals;

namespace {

// A page of 1700 x 600 pixels as P4 (bit 7 of a byte its leftmost pixel):
// a few runs of ink on every row, placed by the row's number.
std::string page_pbm()
{
    const int width = 1700, height = 600, row_bytes = (width + 7) / 8;
    std::string pbm = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
    for (int y = 0; y < height; ++y) {
        std::string row(row_bytes, '\0');
        for (int run = 0; run < 6; ++run) {
            const int from = 100 + (y * 37 + run * 251) % 1500;
            for (int x = from; x < from + 3 + run * 2 && x < width; ++x) row[x / 8] |= static_cast<char>(0x80 >> (x % 8));
        }
        pbm += row;
    }
    return pbm;
}

// Runs a capture into cap.img in a child process, whose file size limit
// (0: none) cannot touch the test's own files. The child's exit code: 0
// when the capture gave `ok` and `status` and left no file open.
int capture_in_child(rlim_t limit, bool ok, uint16_t status)
{
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        if (limit != 0) {
            const rlimit size{limit, limit};
            if (setrlimit(RLIMIT_FSIZE, &size) != 0) _exit(10);
        }
        FakeConsole console("cap.img\r");
        uint16_t got = 0;
        if (image_capture(&got) != ok) _exit(11);
        if (got != status) _exit(12);
        if (image_state.handle != kNoHandle) _exit(13);
        _exit(0);
    }
    int wait_status = 0;
    if (waitpid(child, &wait_status, 0) != child || !WIFEXITED(wait_status)) return -1;
    return WEXITSTATUS(wait_status);
}

Bytes file_bytes(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The offset of record `n` of a captured file; 0 when it has fewer.
size_t record_offset(const Bytes& file, int n)
{
    size_t at = kImageHeaderBytes;
    for (int i = 0; i < n; ++i) {
        if (at + kRecordPrefixBytes > file.size()) return 0;
        at += kRecordPrefixBytes + (file[at] | file[at + 1] << 8);
    }
    return at <= file.size() ? at : 0;
}

struct Cut {
    const char* where;
    size_t into_record_250;  // bytes of record 250 the disk still took
    size_t frames;           // frames the viewer shows
    bool unable;             // it says "UNABLE TO LOAD IMAGE"
};

TEST(FullDiskCapture, TheFileLeftIsReadUpToTheCut)
{
    ScratchImages scratch;
    std::ofstream("page.pbm", std::ios::binary) << page_pbm();
    ScratchImages::coded_reading(nullptr);
    setenv("LINE_CODEC_PAGE", "page.pbm", 1);

    // The whole capture first: the page ends (-3) after its 600 rows, so
    // the file holds rows 97 to 599 of the page.
    ASSERT_EQ(capture_in_child(0, true, 1), 0);
    const Bytes whole = file_bytes("cap.img");
    ASSERT_NE(record_offset(whole, 400), 0u);

    // 204 rows of 200 bytes fit the buffer. With a step of 99 rows the
    // first Up moves within them; the second refills with rows 204 to 302,
    // which reach the cut. A cut within a record's prefix is where the data
    // ends: the refill obtains rows 204 to 249 and the window moves on. A
    // cut within its data fails the refill.
    const Cut cuts[] = {
        {"in the prefix", 3, 3, false},
        {"in the data", kRecordPrefixBytes + 3, 2, true},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.where);
        setenv("LINE_CODEC_PAGE", "page.pbm", 1);
        const size_t limit = record_offset(whole, 250) + c.into_record_250;
        ASSERT_EQ(capture_in_child(limit, false, 1), 0);
        const Bytes cut = file_bytes("cap.img");
        ASSERT_EQ(cut.size(), limit);
        EXPECT_TRUE(std::equal(cut.begin() + 12, cut.end(), whole.begin() + 12));
        EXPECT_EQ(cut[10] | cut[11] << 8, 1950);  // the row count written at creation
        unsetenv("LINE_CODEC_PAGE");

        FakeConsole console("cap.img\rN\r99 \x00\x48\x00\x48more"s);
        EXPECT_EQ(run_until_end([] { imageview_dialogue(); }), 0);
        const std::string& screen = console.screen();
        size_t frames = 0;
        for (size_t at = screen.find("\x1b[H"); at != std::string::npos; at = screen.find("\x1b[H", at + 1)) ++frames;
        EXPECT_EQ(frames, c.frames);
        const std::string unable = "\r\n\n\nUNABLE TO LOAD IMAGE\r\n\n\n\r\n\nIMAGE FILENAME: more";
        const bool ends_unable = screen.size() >= unable.size() && screen.substr(screen.size() - unable.size()) == unable;
        EXPECT_EQ(ends_unable, c.unable);
        EXPECT_EQ(screen.find("UNABLE") != std::string::npos, c.unable);
    }
}

}  // namespace
