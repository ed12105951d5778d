/*
 * Checks the bytes ScreenWriter produces for a terminal from DOS console output, and the column it
 * tracks along the way. A table covers wrapping, control bytes, glyphs and escape sequences
 * through a helper that uses a fresh writer for each row. The last tests drive a writer directly,
 * for a full screen and for a sequence split by a drain.
 */
#include "platform/screen_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Written {
    std::string bytes;
    int column;
};

// The output is copied into a string before the local writer goes away, and nothing is drained, so
// it is the whole output from the first byte.
Written write(const std::string& text, bool utf8 = true)
{
    ScreenWriter writer(utf8);
    for (char c : text) writer.put(static_cast<uint8_t>(c));
    return {std::string(writer.data(), writer.size()), writer.column()};
}

struct Case {
    const char* what;
    std::string in;
    std::string out;
    int column;  // 0 is column 1
};

// Must stay above kCases, whose rows are built from it: objects in one file are initialized in the
// order they are defined.
const std::string kRow(80, 'A');

// A TAB is written as blanks: after "A" the column is 1, seven blanks bring it to 8, and B leaves
// it at 9. After 76 characters, four blanks fill the row, so the line break goes out at once and B
// stands at column 1. An ESC is held back until its sequence is decided; when "\x1b[2" is broken
// by a CR, the held bytes come out as the arrow glyph, '[' and '2', and then the CR acts as usual.
const Case kCases[] = {
    {"plain text", "AB", "AB", 2},
    {"CR to column 1", "AB\rC", "AB\rC", 1},
    {"LF keeps the column", "AB\nC", "AB\nC", 3},
    {"a full row starts the next row", kRow, kRow + "\r\n", 0},
    {"CR LF after a full row leaves an empty row", kRow + "\r\n", kRow + "\r\n\r\n", 0},
    {"the 81st character is on the next row", kRow + "B", kRow + "\r\nB", 1},
    {"CR LF after 79 characters is one line break", kRow.substr(1) + "\r\n", kRow.substr(1) + "\r\n", 0},
    {"BS one column back", "AB\b", "AB\b", 1},
    {"BS never past column 1", "AB\b\b\b\b", "AB\b\b", 0},
    {"BS at column 1 after a wrap stays", kRow + "\b", kRow + "\r\n", 0},
    {"TAB to the next multiple of 8", "A\tB", "A       B", 9},
    {"TAB at a multiple of 8 goes a whole stop", "\t", "        ", 8},
    {"TAB near the end wraps", kRow.substr(4) + "\tB", kRow.substr(4) + "    \r\nB", 1},
    {"BEL is ignored", "A\aB", "AB", 2},
    {"form feed shows as its glyph", "\x0c", "\xe2\x99\x80", 1},
    {"other control bytes show as glyphs", "\x01\x1a\x7f", "\xe2\x98\xba\xe2\x86\x92\xe2\x8c\x82", 3},
    {"byte 0 is a blank", std::string("\0", 1), " ", 1},
    {"bytes above 127 as UTF-8", "\x82\xdb\xff", "\xc3\xa9\xe2\x96\x88\xc2\xa0", 3},
    {"clear screen also homes", "ABC\x1b[2J", "ABC\x1b[2J\x1b[H", 0},
    {"home", "ABC\x1b[H", "ABC\x1b[H", 0},
    {"cursor position sets the column", "\x1b[5;10HX", "\x1b[5;10HX", 10},
    {"SGR passes through", "A\x1b[7mB", "A\x1b[7mB", 2},
    {"an ESC that starts no sequence is its glyph", "\x1bx", "\xe2\x86\x90x", 2},
    {"a sequence broken by a control byte", "\x1b[2\r", "\xe2\x86\x90[2\r", 0},
};

TEST(ScreenWriter, ShowsBytesAsTheDosConsoleDoes)
{
    for (const Case& c : kCases) {
        const Written got = write(c.in);
        EXPECT_EQ(got.bytes, c.out) << c.what;
        EXPECT_EQ(got.column, c.column) << c.what;
    }
}

TEST(ScreenWriter, WithoutUtf8BytesAboveAsciiGoOutUnchanged)
{
    // Without UTF-8 the form feed has no glyph to send and becomes '?'.
    const Written got = write("\x82\xdb\x0c", false);
    EXPECT_EQ(got.bytes, "\x82\xdb?");
}

// A screen of 25 rows less one character leaves the last position alone:
// no line break after it, so nothing scrolls.
TEST(ScreenWriter, ViewerScreenFillsTwentyFiveRowsWithoutScrolling)
{
    ScreenWriter writer;
    const std::string clear = "\x1b[2J";
    for (char c : clear) writer.put(static_cast<uint8_t>(c));
    // 1999 is 24 full rows of 80 and one of 79: each full row adds a line break, giving 24, and
    // the last row stops at column 79.
    for (int i = 0; i < 1999; ++i) writer.put(0xDB);
    const std::string out(writer.data(), writer.size());
    size_t breaks = 0;
    for (size_t at = out.find("\r\n"); at != std::string::npos; at = out.find("\r\n", at + 1)) ++breaks;
    EXPECT_EQ(breaks, 24u);
    EXPECT_EQ(writer.column(), 79);
    EXPECT_FALSE(writer.full());  // the whole screen goes out in one write
}

TEST(ScreenWriter, SequenceSplitAcrossDrainsStillCompletes)
{
    ScreenWriter writer;
    writer.put(27);
    writer.put('[');
    // Drained while ESC and '[' are still held. If the drain forgot them, "2J" would come out as
    // plain text without the clear and home.
    writer.drained();
    writer.put('2');
    writer.put('J');
    EXPECT_EQ(std::string(writer.data(), writer.size()), "\x1b[2J\x1b[H");
}

}  // namespace
