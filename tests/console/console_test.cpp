// The console routines driven through the fake console: what is read, what is
// echoed and what reaches the printer.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "tests/support/fake_console.h"

namespace {

struct FileNameCase {
    const char* keys;
    const char* name;
    const char* echo;  // screen bytes after the prompt
};

class FileName : public testing::TestWithParam<FileNameCase> {};

TEST_P(FileName, KeepsWhatWasTypedAndEchoesIt)
{
    const FileNameCase& c = GetParam();
    FakeConsole console(c.keys);
    // Room for 35 characters and the closing null.
    char name[36];
    read_filename("P: ", name);
    EXPECT_STREQ(name, c.name);
    EXPECT_EQ(console.screen(), std::string("P: ") + c.echo);
}

const std::string k35(35, 'a');
const std::string k34(34, 'b');

// In the second case the first backspace finds nothing to remove, the one after "ab" takes the b
// away, and c makes "ac". The echo is the raw bytes, so that one backspace stays in it. The Return
// that ends an entry is not echoed.
INSTANTIATE_TEST_SUITE_P(
    Entry, FileName,
    testing::Values(
        FileNameCase{"font.fnt\r", "font.fnt", "font.fnt"},
        // Backspace on an empty name does nothing and is not echoed.
        FileNameCase{"\bab\bc\r", "ac", "ab\bc"},
        // Blanks, tabs, Escape and other control keys are dropped unseen.
        FileNameCase{"a b\tc\x1b" "d\r", "abcd", "abcd"},
        // Bytes above 127 are characters like any other.
        FileNameCase{"\x82t\r", "\x82t", "\x82t"},
        FileNameCase{"\r", "", ""}));

TEST(FileNameLength, EndsAtThirtyFiveCharactersWithoutReturn)
{
    FakeConsole console(k35 + "XYZ");
    char name[36];
    read_filename("", name);
    EXPECT_EQ(std::string(name), k35);
    EXPECT_EQ(console.keys_left(), 3u);  // the rest is for the next entry
}

TEST(FileNameLength, BackspaceGivesItsPlaceBack)
{
    // The backspace cuts 34 characters to 33, then c and d make 35. That ends the entry, so "!"
    // stays unread.
    FakeConsole console(k34 + "\bcd" + "!");
    char name[36];
    read_filename("", name);
    EXPECT_EQ(std::string(name), k34.substr(0, 33) + "cd");
    EXPECT_EQ(console.keys_left(), 1u);
}

TEST(FileNameBreak, ControlCEndsTheProgram)
{
    // The literal is split because c and d are hex digits and would otherwise be taken into the
    // \x03 escape.
    FakeConsole console("ab\x03" "cd\r");
    char name[36];
    const int status = run_until_end([&] { read_filename("> ", name); });
    // 130 is the shell's convention for a program ended by SIGINT, 128 + 2.
    EXPECT_EQ(status, 130);
    EXPECT_EQ(console.screen(), "> ab^C\r\n");
}

// When ok is false, value and digits are not compared; the echo still is.
struct DigitsCase {
    const char* keys;
    bool ok;
    uint8_t value;
    const char* digits;
    const char* echo;
};

class Digits : public testing::TestWithParam<DigitsCase> {};

TEST_P(Digits, EntryValueAndEcho)
{
    const DigitsCase& c = GetParam();
    // The extra "#" is a key that no entry may consume: one key left over shows that reading
    // stopped in the right place.
    FakeConsole console(std::string(c.keys) + "#");
    TwoDigits entry{};
    ASSERT_EQ(read_two_digits(&entry), c.ok);
    EXPECT_EQ(console.screen(), c.echo);
    EXPECT_EQ(console.keys_left(), 1u);  // nothing read beyond the entry
    if (!c.ok) return;
    char digits[2];
    EXPECT_EQ(two_digits_value(entry, digits), c.value);
    EXPECT_EQ(std::string(digits, 2), c.digits);
}

// A second digit ends the entry by itself, while a single digit needs Return, and Return alone
// counts as 0. Here Return is echoed, unlike in a file name. A key that is no digit is echoed too,
// and fails the entry at once.
INSTANTIATE_TEST_SUITE_P(
    Entry, Digits,
    testing::Values(DigitsCase{"\r", true, 0, "00", "\r"},
                    DigitsCase{"5\r", true, 5, "05", "5\r"},
                    DigitsCase{"42", true, 42, "42", "42"},
                    DigitsCase{"07", true, 7, "07", "07"},
                    DigitsCase{"x", false, 0, "", "x"},
                    DigitsCase{"4x", false, 0, "", "4x"}));

TEST(FormatTwoDigits, LeadingZeroAndStarsAbove99)
{
    const struct {
        uint8_t value;
        const char* text;
    } cases[] = {{0, "00"}, {7, "07"}, {42, "42"}, {99, "99"}, {100, "**"}, {254, "**"}, {255, "**"}};
    for (const auto& c : cases) {
        // No null is written after the two characters, so the string is built with an explicit
        // length.
        char digits[2];
        format_two_digits(c.value, digits);
        EXPECT_EQ(std::string(digits, 2), c.text) << int(c.value);
    }
}

TEST(Printing, PrinterOnlyWhenSwitchedOn)
{
    FakeConsole console;
    // Zero lets text through to the printer and 0xFF holds it back. The screen gets its text
    // either way, which is why "x" appears there but "y" appears nowhere.
    printer_off = 0;
    print_both("AB\r\n");
    print_printer("P");
    print_screen("S");
    printer_off = 0xFF;
    print_both("x");
    print_printer("y");
    EXPECT_EQ(console.screen(), "AB\r\nSx");
    EXPECT_EQ(console.printer(), "AB\r\nP");
}

}  // namespace
