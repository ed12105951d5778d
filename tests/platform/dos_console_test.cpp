#include "platform/dos_console.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fake_console.h"

namespace {

TEST(DosConsole, EchoShowsTheKeyAndReturnAsBareCr)
{
    FakeConsole console("a\r\b");
    EXPECT_EQ(dos_read_key_echo(), 'a');
    EXPECT_EQ(dos_read_key_echo(), 13);
    EXPECT_EQ(dos_read_key_echo(), 8);
    EXPECT_EQ(console.screen(), "a\r\b");
}

TEST(DosConsole, ExtendedKeyIsTwoReadsAndNeitherIsEchoed)
{
    FakeConsole console(std::string("\0H\0\x03x", 5));
    EXPECT_EQ(dos_read_key_echo(), 0);
    EXPECT_EQ(dos_read_key_echo(), 72);
    // The code 3 after a 0 is a key (Control-2), not the break.
    EXPECT_EQ(dos_read_key_echo(), 0);
    EXPECT_EQ(dos_read_key_echo(), 3);
    EXPECT_EQ(dos_read_key_echo(), 'x');
    EXPECT_EQ(console.screen(), "x");
}

TEST(DosConsole, NoEchoReadsShowNothing)
{
    FakeConsole console("ab\x03");
    EXPECT_EQ(dos_read_key(), 'a');
    EXPECT_EQ(dos_read_key_raw(), 'b');
    EXPECT_EQ(dos_read_key_raw(), 3);
    EXPECT_EQ(console.screen(), "");
}

TEST(DosConsole, ControlCAtABreakReadEndsWith130)
{
    for (auto read : {dos_read_key_echo, dos_read_key}) {
        FakeConsole console("\x03z");
        EXPECT_EQ(run_until_end([&] { read(); }), 130);
        EXPECT_EQ(console.screen(), "^C\r\n");
        EXPECT_EQ(console.keys_left(), 1u);
    }
}

TEST(DosConsole, EndOfInputEndsWithZero)
{
    for (auto read : {dos_read_key_echo, dos_read_key, dos_read_key_raw}) {
        FakeConsole console("");
        EXPECT_EQ(run_until_end([&] { read(); }), 0);
        EXPECT_EQ(console.screen(), "");
    }
}

TEST(DosConsole, BreakTypedWhileWritingEndsTheText)
{
    FakeConsole console;
    console.break_after(3);
    EXPECT_EQ(run_until_end([] { dos_write_string("ABCDEFG$"); }), 130);
    EXPECT_EQ(console.screen(), "ABC^C\r\n");
}

// After a read without the break (the viewer's keys) a Control-C typed while
// the program writes is left for the next read; a read that observes the
// break watches the output again.
TEST(DosConsole, OutputWatchesTheBreakAsTheLastReadDid)
{
    FakeConsole console("kp");
    dos_read_key_raw();
    console.break_after(1);
    dos_write_string("XY$");
    EXPECT_EQ(console.screen(), "XY");
    dos_read_key();
    console.break_after(1);
    EXPECT_EQ(run_until_end([] { dos_write_string("AB$"); }), 130);
    EXPECT_EQ(console.take_screen(), "XYA^C\r\n");
}

TEST(DosConsole, StringEndsAtDollarAndPrinterGetsBytesUnchanged)
{
    FakeConsole console;
    dos_write_string("HI\r\n$NOT");
    dos_print_char(0x0C);
    dos_print_char(0xDB);
    EXPECT_EQ(console.screen(), "HI\r\n");
    EXPECT_EQ(console.printer(), "\x0c\xdb");
}

// A new console forgets an extended key half read on the old one.
TEST(DosConsole, NewConsoleForgetsAHalfReadExtendedKey)
{
    {
        FakeConsole first(std::string("\0", 1));
        EXPECT_EQ(dos_read_key(), 0);
    }
    FakeConsole second("\x03");
    EXPECT_EQ(run_until_end([] { dos_read_key(); }), 130);
}

}  // namespace
