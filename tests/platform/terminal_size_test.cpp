// A terminal smaller than the 80 x 25 screen is said in one line before the
// dialogue, which then starts as it does anywhere; at 80 x 25 and larger not
// a byte changes.
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/terminal_size.h"
#include "tests/support/paths.h"
#include "tests/support/pty_session.h"

namespace {

TEST(TerminalSize, NoticeOnlyBelowEightyByTwentyFive)
{
    struct Case {
        int columns, rows;
        std::string notice;
    } cases[] = {
        {60, 20, "fonteval: this terminal is 60 x 20; the screen needs 80 x 25"},
        {80, 24, "fonteval: this terminal is 80 x 24; the screen needs 80 x 25"},
        {79, 25, "fonteval: this terminal is 79 x 25; the screen needs 80 x 25"},
        {200, 10, "fonteval: this terminal is 200 x 10; the screen needs 80 x 25"},
        {80, 25, ""},
        {132, 43, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(small_terminal_notice("fonteval", {c.columns, c.rows}), c.notice) << c.columns << " x " << c.rows;
}

TEST(TerminalSize, APipeHasNone)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    TerminalSize size{1, 1};
    EXPECT_FALSE(terminal_size(ends[1], &size));
    EXPECT_EQ(size.columns, 1);
    close(ends[0]);
    close(ends[1]);
}

struct Program {
    const char* name;
    const char* prompt;  // where the dialogue first waits for a key
};

// What the program shows up to its first question in a terminal of this size.
std::string first_screen(const Program& program, int columns, int rows)
{
    PtySession session;
    EXPECT_TRUE(session.start({.program = binary_path(std::string(program.name) + "/" + program.name),
                               .args = {},
                               .env = {"LANG=C.UTF-8", "TERM=xterm", "LINE_CODEC=off"},
                               .directory = "",
                               .columns = columns,
                               .rows = rows}));
    EXPECT_TRUE(session.wait_for(program.prompt)) << session.output();
    return session.output();
}

TEST(TerminalSize, EachProgramSaysSoAndGoesOn)
{
    for (const Program& program : {Program{"fonteval", "(Y/N) :"}, Program{"imageview", "IMAGE FILENAME: "}}) {
        SCOPED_TRACE(program.name);
        const std::string screen = first_screen(program, 80, 25);
        EXPECT_EQ(screen.find("terminal"), std::string::npos) << screen;
        EXPECT_EQ(first_screen(program, 132, 43), screen);
        EXPECT_EQ(first_screen(program, 80, 40), screen);
        for (const auto& [columns, rows] : {std::pair{60, 20}, std::pair{80, 24}, std::pair{79, 30}}) {
            // The terminal is still in the user's mode: the line end is CR LF.
            const std::string notice = small_terminal_notice(program.name, {columns, rows}) + "\r\n";
            EXPECT_EQ(first_screen(program, columns, rows), notice + screen) << columns << " x " << rows;
        }
    }
}

}  // namespace
