// The end of input at every kind of read of both programs: a key with echo,
// a file name, a two-digit entry (first and second key), the viewer's start
// and viewing keys without the break, the second read of an extended key,
// an escape sequence cut off. Each program ends cleanly, status 0, showing
// the prompt it was at; on a pseudo-terminal that hangs up, it ends too.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/fonteval/font_fixture.h"
#include "tests/imageview/image_fixture.h"
#include "tests/robustness/program_run.h"
#include "tests/support/pty_session.h"

namespace {

struct ReadCase {
    const char* read;
    std::string keys;
    std::string screen_ends_with;
};

std::string ends(const std::string& text, size_t n) { return text.size() < n ? text : text.substr(text.size() - n); }

const std::string kFontMenuEnd = "MAKE SELECTION: ";
const std::string kXStep = "SPECIFY X-INCREMENT IN BYTES : ";
const std::string kYStep = "SPECIFY Y-INCREMENT IN BITS  : ";

const std::vector<ReadCase> kFontevalReads = {
    {"printer question", "", "(Y/N) :"},
    {"file name, partly typed", "npl", "FONT FILENAME: pl"},
    {"menu key", "nplus.fnt\r", kFontMenuEnd},
    {"menu key after a cut-off escape sequence", "nplus.fnt\r\x1b[", kFontMenuEnd},
    {"menu key after a lone escape", "nplus.fnt\r\x1b", kFontMenuEnd},
    {"threshold, first digit", "nplus.fnt\r1", "(0-99): "},
    {"threshold, second digit", "nplus.fnt\r14", "(0-99): 4"},
    {"any key after the report", "nplus.fnt\r2", "CONTROL-C TO RETURN TO DOS\r\n"},
    {"file name of the next cycle", "nplus.fnt\r2\r", "FONT FILENAME: "},
};

const std::vector<ReadCase> kImageviewReads = {
    {"file name", "", "IMAGE FILENAME: "},
    {"file name after a failed load", "none.img\r", "UNABLE TO LOAD IMAGE\r\n\n\n\r\n\nIMAGE FILENAME: "},
    {"locate question", "t.img\r", "(Y/N) : "},
    {"x step, first digit", "t.img\rN", kXStep},
    {"x step, second digit", "t.img\rN5", kXStep + "5"},
    {"y step", "t.img\rN\r", kYStep},
    {"start key", "t.img\rN\r\r", "USE ESC TO TERMINATE VIEWING\r\n\n"},
    {"viewing key", "t.img\rN\r\r ", ""},
    {"second read of an extended key", "t.img\rN\r\r \x1b[", ""},
    {"viewing key after a lone escape", "t.img\rN\r\r \x1b", kXStep},
};

class EndOfInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        directory_.write("plus.fnt", plus_font());
        image_fixture::Bytes image = image_fixture::raw_file(20, 100, 100);
        directory_.write("t.img", std::string(image.begin(), image.end()));
    }
    void run_all(const std::string& program, const std::vector<ReadCase>& cases)
    {
        for (const ReadCase& c : cases) {
            SCOPED_TRACE(c.read);
            const PipeRun run = run_on_pipe(program, c.keys, directory_.path().string(),
                                            {"LINE_CODEC=off", "FONTEVAL_PRINTER=printer.prn"});
            ASSERT_FALSE(run.hung) << ends(run.screen, 200);
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(ends(run.screen, c.screen_ends_with.size()), c.screen_ends_with);
        }
    }
    ScratchDirectory directory_;
};

TEST_F(EndOfInput, EndsFontevalAtEveryRead)
{
    run_all(fonteval_program(), kFontevalReads);
}

TEST_F(EndOfInput, EndsImageviewAtEveryRead)
{
    run_all(imageview_program(), kImageviewReads);
}

// The viewing key read ends with the whole frame on the screen: 1999
// characters, in 80-column rows (on a pipe each wrap is a line break).
TEST_F(EndOfInput, EndsViewingAfterTheFrame)
{
    const PipeRun run =
        run_on_pipe(imageview_program(), "t.img\rN\r\r ", directory_.path().string(), {"LINE_CODEC=off"});
    ASSERT_FALSE(run.hung);
    EXPECT_EQ(run.status, 0);
    const size_t frame = run.screen.rfind("\x1b[H");
    ASSERT_NE(frame, std::string::npos);
    std::string shown;
    for (size_t i = frame + 3; i < run.screen.size(); ++i)
        if (run.screen[i] != '\r' && run.screen[i] != '\n') shown += run.screen[i];
    EXPECT_EQ(shown.size(), 1999u);
    EXPECT_EQ(shown.find_first_not_of("X."), std::string::npos);
}

// A terminal that hangs up: the program ends (by the hang-up signal) at a
// break-observing read and at a read without the break.
struct HangUpCase {
    const char* read;
    bool viewer;
    std::string keys;
    std::string wait_for;
};

TEST_F(EndOfInput, HangUpEndsEitherProgram)
{
    const HangUpCase cases[] = {
        {"fonteval file name", false, "n", "FONT FILENAME: "},
        {"fonteval threshold", false, "nplus.fnt\r1", "(0-99): "},
        {"imageview y step", true, "t.img\rN\r", kYStep},
        {"imageview viewing key", true, "t.img\rN\r\r ", "\x1b[H"},
    };
    for (const HangUpCase& c : cases) {
        SCOPED_TRACE(c.read);
        PtySession session;
        ASSERT_TRUE(session.start({.program = c.viewer ? imageview_program() : fonteval_program(),
                                   .args = {},
                                   .env = {"LANG=C.UTF-8", "LINE_CODEC=off", "FONTEVAL_PRINTER=printer.prn"},
                                   .directory = directory_.path().string()}));
        ASSERT_TRUE(session.wait_for(c.viewer ? "IMAGE FILENAME: " : "(Y/N) :"));
        ASSERT_TRUE(session.send(c.keys));
        ASSERT_TRUE(session.wait_for(c.wait_for)) << session.output();
        session.hang_up();
        const int status = session.wait_exit(20000);
        EXPECT_NE(status, -1) << "still running after the hang-up";
        EXPECT_TRUE(status == 128 + SIGHUP || status == 0) << status;
    }
}

}  // namespace
