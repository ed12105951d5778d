// The built program on a real terminal (a pseudo-terminal) and on a pipe:
// raw keys, the terminal's settings given back, the exit statuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include "tests/fonteval/dialogue_run.h"
#include "tests/fonteval/font_fixture.h"
#include "tests/support/paths.h"
#include "tests/support/pty_session.h"

namespace {

std::string program()
{
    return binary_path("fonteval/fonteval");
}

// The plus font's nearest neighbours (families_test.cpp).
const std::string kNearestLines =
    "\r\n   D         V         16"
    "\r\n   H         P         16"
    "\r\n   P         H         16"
    "\r\n   V         D         16";

constexpr auto kNotFound = std::string::npos;

TEST(EndToEndTest, RawTerminalAndControlC)
{
    ScratchDirectory directory;
    directory.write("plus.fnt", plus_font());
    const std::string printer = (directory.path() / "printer.prn").string();
    PtySession session;
    ASSERT_TRUE(session.start({.program = program(), .args = {},
                               .env = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8", "FONTEVAL_PRINTER=" + printer},
                               .directory = directory.path().string()}));
    ASSERT_TRUE(session.wait_for("(Y/N) :"));

    // One key and no line end: in canonical mode the terminal would hold it.
    ASSERT_TRUE(session.send("Y"));
    ASSERT_TRUE(session.wait_for("FONT FILENAME: "));
    // Echoed once, by the program; the form feed that follows shows as its
    // CP437 glyph.
    EXPECT_NE(session.output().find("(Y/N) :Y\xE2\x99\x80\r\n"), kNotFound) << session.output();

    // DEL is Backspace and CR is Return; neither is echoed by the terminal.
    ASSERT_TRUE(session.send("plusX\x7f.fnt\r"));
    ASSERT_TRUE(session.wait_for("MAKE SELECTION: "));
    EXPECT_NE(session.output().find("FONT FILENAME: plusX\b.fnt\r\n"), kNotFound) << session.output();
    EXPECT_EQ(session.output().find("^?"), kNotFound);

    ASSERT_TRUE(session.send("2"));
    ASSERT_TRUE(session.wait_for("CONTROL-C TO RETURN TO DOS\r\n"));
    EXPECT_NE(session.output().find(kNearestLines), kNotFound) << session.output();
    ASSERT_TRUE(session.send("\r"));
    ASSERT_TRUE(session.wait_for("FONT FILENAME: "));

    ASSERT_TRUE(session.send("\x03"));
    EXPECT_EQ(session.wait_exit(), 130);
    EXPECT_NE(session.output().rfind("FONT FILENAME: ^C\r\n"), kNotFound) << session.output();
    termios now{};
    ASSERT_TRUE(session.settings_now(now));
    EXPECT_TRUE(session.settings_restored()) << termios_difference(session.settings_before(), now);

    EXPECT_EQ(read_file(printer), text::kHeader + text::kSelectedFont + "plus.fnt" + text::kNearestHeader +
                                      kNearestLines + text::kEnd + text::kHeader);
}

TEST(EndToEndTest, ControlCAtTheThresholdRestoresTheTerminal)
{
    ScratchDirectory directory;
    directory.write("plus.fnt", plus_font());
    PtySession session;
    ASSERT_TRUE(session.start({.program = program(), .args = {},
                               .env = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                                       "FONTEVAL_PRINTER=" + (directory.path() / "p.prn").string()},
                               .directory = directory.path().string()}));
    ASSERT_TRUE(session.wait_for("(Y/N) :"));
    ASSERT_TRUE(session.send("nplus.fnt\r1"));
    ASSERT_TRUE(session.wait_for("SET ERROR THRESHOLD (0-99): "));
    ASSERT_TRUE(session.send("4\x03"));
    EXPECT_EQ(session.wait_exit(), 130);
    EXPECT_NE(session.output().rfind("(0-99): 4^C\r\n"), kNotFound) << session.output();
    EXPECT_TRUE(session.settings_restored());
    // "n": printing off, no printer file at all.
    EXPECT_FALSE(std::filesystem::exists(directory.path() / "p.prn"));
}

// Keys on a pipe, then the end of input: the program ends with status 0
// wherever it was waiting.
int run_on_pipe(const ScratchDirectory& directory, const std::string& keys)
{
    directory.write("keys", keys);
    const std::string command = "cd '" + directory.path().string() + "' && FONTEVAL_PRINTER=printer.prn '" +
                                program() + "' < keys > screen 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(EndToEndTest, EndOfInputEndsTheProgramWithStatusZero)
{
    ScratchDirectory directory;
    directory.write("plus.fnt", plus_font());
    const std::string selected = text::kHeader + text::kSelectedFont + "plus.fnt";
    struct Case {
        std::string keys;
        std::string screen_ends_with;
        std::string printed;
    };
    const Case cases[] = {
        {"", "(Y/N) :", ""},
        {"Ypl", "FONT FILENAME: pl", text::kHeader},
        {"Yplus.fnt\r", "MAKE SELECTION: ", selected},
        {"Yplus.fnt\r14", "(0-99): 4", selected},
        {"Yplus.fnt\r2\r", "FONT FILENAME: ",
         selected + text::kNearestHeader + kNearestLines + text::kEnd + text::kHeader},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        std::filesystem::remove(directory.path() / "printer.prn");
        EXPECT_EQ(run_on_pipe(directory, c.keys), 0);
        const std::string screen = read_file(directory.path() / "screen");
        ASSERT_GE(screen.size(), c.screen_ends_with.size());
        EXPECT_EQ(screen.substr(screen.size() - c.screen_ends_with.size()), c.screen_ends_with);
        EXPECT_EQ(read_file(directory.path() / "printer.prn"), c.printed);
    }
}

}  // namespace
