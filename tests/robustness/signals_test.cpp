// SIGTERM and SIGHUP while a program has the terminal in raw mode: during
// viewing, and in the middle of a long report. The program gives the
// terminal back its settings and ends by the signal (status 128 + n).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "tests/fonteval/font_fixture.h"
#include "tests/imageview/image_fixture.h"
#include "tests/robustness/program_run.h"
#include "tests/support/pty_session.h"

namespace {

class Signals : public ::testing::TestWithParam<int> {
protected:
    void expect_ended_by_signal_and_restored()
    {
        EXPECT_EQ(session_.wait_exit(20000), 128 + GetParam()) << session_.output().substr(0, 300);
        termios now{};
        ASSERT_TRUE(session_.settings_now(now));
        EXPECT_EQ(termios_difference(session_.settings_before(), now), "");
    }
    ScratchDirectory directory_;
    PtySession session_;
};

TEST_P(Signals, DuringViewing)
{
    image_fixture::Bytes image = image_fixture::raw_file(20, 100, 100);
    directory_.write("t.img", std::string(image.begin(), image.end()));
    ASSERT_TRUE(session_.start({.program = imageview_program(),
                                .args = {},
                                .env = {"LANG=C.UTF-8", "LINE_CODEC=off"},
                                .directory = directory_.path().string()}));
    ASSERT_TRUE(session_.wait_for("IMAGE FILENAME: "));
    session_.send("t.img\rN\r\r ");
    ASSERT_TRUE(session_.wait_for("\x1b[H")) << session_.output();
    session_.send("\x1b[A");  // one more frame: viewing goes on
    ASSERT_TRUE(session_.wait_for("\x1b[H"));
    ASSERT_TRUE(session_.send_signal(GetParam()));
    expect_ended_by_signal_and_restored();
}

// The report goes to a printer that takes 4096 bytes and then no more (a
// pipe of one page that nobody reads once the report has begun), so the
// program is caught writing the matrix of a font of 113 references, whose
// printed form is more than twice that long.
TEST_P(Signals, DuringALongReport)
{
    std::string font(144, '\0');
    for (int i = 0; i < 113; ++i)
        font += record_bytes({static_cast<uint8_t>(33 + i), {{i % 24, i % 28, i % 24 + 6, i % 28 + 3}}});
    font += '\xFF';
    directory_.write("big.fnt", font);
    const std::string fifo = (directory_.path() / "printer").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int printer = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(printer, 0);
    ASSERT_GE(fcntl(printer, F_SETPIPE_SZ, 4096), 0);

    ASSERT_TRUE(session_.start({.program = fonteval_program(),
                                .args = {},
                                .env = {"LANG=C.UTF-8", "FONTEVAL_PRINTER=" + fifo},
                                .directory = directory_.path().string()}));
    ASSERT_TRUE(session_.wait_for("(Y/N) :"));
    session_.send("Y");
    ASSERT_TRUE(session_.wait_for("FONT FILENAME: "));
    session_.send("big.fnt\r");
    ASSERT_TRUE(session_.wait_for("MAKE SELECTION: "));
    // What was printed before the report, out of the way.
    char before[4096];
    while (read(printer, before, sizeof before) > 0) {
    }
    session_.send("4");
    // Bounded wait, reading the screen meanwhile, until the printer pipe is
    // full: the next page of the report cannot go out.
    int pending = 0;
    for (int i = 0; i < 2000 && pending < 4096; ++i) {
        session_.read_until_quiet(5, 5);
        ASSERT_EQ(ioctl(printer, FIONREAD, &pending), 0);
    }
    ASSERT_EQ(pending, 4096);
    ASSERT_TRUE(session_.send_signal(GetParam()));
    expect_ended_by_signal_and_restored();
    EXPECT_NE(session_.output().find("ERROR MATRIX"), std::string::npos);
    EXPECT_EQ(session_.output().find("END OF EVALUATION"), std::string::npos);
    close(printer);
}

INSTANTIATE_TEST_SUITE_P(TermAndHup, Signals, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGHUP");
                         });

}  // namespace
