/*
 * Checks how KeyDecoder turns the bytes a terminal sends into DOS key numbers. A table of inputs
 * and expected keys runs through one helper, which feeds a fresh decoder byte by byte, collects
 * keys as they become ready, and settles it at the end. Separate tests call the decoder directly
 * where the table cannot see the state between two bytes, and where a sequence is very long. An
 * extended key comes out as two numbers, 0 and then a code, so Up is 0, 72.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The keys that a whole input gives, the end of input included.
std::vector<int> keys_of(const std::string& input, bool utf8 = true)
{
    KeyDecoder decoder(utf8);
    std::vector<int> keys;
    for (char c : input) {
        // Where char is signed, '\xc3' is negative; the cast makes it 195, the byte value the
        // decoder works on.
        decoder.feed(static_cast<uint8_t>(c));
        while (decoder.has_key()) keys.push_back(decoder.take_key());
    }
    // Some keys appear only here: after a lone "\x1b" the decoder still waits for a possible
    // sequence, and settling yields 27. A cut "\x1b[1" yields 0, kKeyUnknown in the same way.
    decoder.settle();
    while (decoder.has_key()) keys.push_back(decoder.take_key());
    return keys;
}

struct Case {
    const char* what;
    // A string and not a plain pointer, so that an input can hold a zero byte; such a row gives
    // its length explicitly.
    std::string input;
    std::vector<int> keys;
};

// Some literals are split, as in "\xac" "b", because a hex escape would otherwise swallow the
// following b as another digit. Letters placed after a sequence show that nothing leaks out of it
// or is lost behind it: Control-Up followed by z must give 0, kKeyUnknown, 'z'. In the overlong
// row, C0 A9 would be ')' and E0 83 A9 would be U+00E9, key 130, if they were accepted.
const Case kCases[] = {
    {"CR", "\r", {13}},
    {"LF", "\n", {13}},
    {"CR LF pair is two Returns", "\r\n", {13, 13}},
    {"DEL", "\x7f", {8}},
    {"BS", "\b", {8}},
    {"plain letters and Control-C", "a\x03Z", {97, 3, 90}},
    {"NUL is the DOS Control-2", std::string("\0", 1), {0, 3}},
    {"Up", "\x1b[A", {0, 72}},
    {"Up, application mode", "\x1bOA", {0, 72}},
    {"Down", "\x1b[B", {0, 80}},
    {"Down, application mode", "\x1bOB", {0, 80}},
    {"Right", "\x1b[C", {0, 77}},
    {"Right, application mode", "\x1bOC", {0, 77}},
    {"Left", "\x1b[D", {0, 75}},
    {"Left, application mode", "\x1bOD", {0, 75}},
    {"Home ESC [ H", "\x1b[H", {0, 71}},
    {"Home ESC O H", "\x1bOH", {0, 71}},
    {"Home ESC [ 1 ~", "\x1b[1~", {0, 71}},
    {"Home ESC [ 7 ~", "\x1b[7~", {0, 71}},
    {"End ESC [ F", "\x1b[F", {0, 79}},
    {"End ESC O F", "\x1bOF", {0, 79}},
    {"End ESC [ 4 ~", "\x1b[4~", {0, 79}},
    {"End ESC [ 8 ~", "\x1b[8~", {0, 79}},
    {"PgUp", "\x1b[5~", {0, 73}},
    {"PgDn", "\x1b[6~", {0, 81}},
    {"Ins", "\x1b[2~", {0, 82}},
    {"Del", "\x1b[3~", {0, 83}},
    {"F1 to F4, application mode", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0, 59, 0, 60, 0, 61, 0, 62}},
    {"F1 to F5 as ESC [ n ~", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", {0, 59, 0, 60, 0, 61, 0, 62, 0, 63}},
    {"F6 to F10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {0, 64, 0, 65, 0, 66, 0, 67, 0, 68}},
    {"F1 and F5 of the Linux console", "\x1b[[A\x1b[[E", {0, 59, 0, 63}},
    {"Control-Up is consumed whole", "\x1b[1;5Az", {0, kKeyUnknown, 'z'}},
    {"unknown tilde key", "\x1b[99~", {0, kKeyUnknown}},
    {"Shift-Tab", "\x1b[Z", {0, kKeyUnknown}},
    {"a modified application-mode key", "\x1bO2P", {0, kKeyUnknown}},
    {"a private report", "\x1b[?1;2c", {0, kKeyUnknown}},
    {"a sequence broken by Control-C keeps the Control-C", "\x1b[1\x03", {0, kKeyUnknown, 3}},
    {"a sequence cut by the end of input", "\x1b[1", {0, kKeyUnknown}},
    {"lone Escape before a letter", "\x1bx", {27, 'x'}},
    {"lone Escape at the end of input", "\x1b", {27}},
    {"lone Escape before Return", "\x1b\r", {27, 13}},
    {"lone Escape before an arrow", "\x1b\x1b[A", {27, 0, 72}},
    {"two lone Escapes", "\x1b\x1b", {27, 27}},
    {"UTF-8 e acute", "\xc3\xa9", {130}},
    {"UTF-8 u umlaut and one half", "\xc3\xbc\xc2\xbd", {129, 171}},
    {"UTF-8 full block", "\xe2\x96\x88", {219}},
    {"UTF-8 sharp s", "\xc3\x9f", {225}},
    {"UTF-8 no-break space", "\xc2\xa0", {255}},
    {"UTF-8 beta typed for the sharp s", "\xce\xb2", {225}},
    {"a character CP437 lacks is dropped", "a\xe2\x82\xac" "b", {'a', 'b'}},
    {"an emoji is dropped", "\xf0\x9f\x98\x80" "b", {'b'}},
    {"a cut UTF-8 character is dropped, the next byte kept", "\xe2\x96" "a", {'a'}},
    {"a stray continuation byte is dropped", "\x80" "a", {'a'}},
    {"an overlong encoding is dropped", "\xc0\xa9\xe0\x83\xa9" "a", {'a'}},
    {"a UTF-8 lead at the end of input is dropped", "a\xc3", {'a'}},
    {"the glyph of a control byte is not a key", "\xe2\x99\x80", {}},
};

TEST(KeyDecoder, TranslatesTerminalBytesToDosKeys)
{
    for (const Case& c : kCases) {
        // EXPECT lets the remaining rows run after a mismatch, and the label tells which row
        // failed.
        EXPECT_EQ(keys_of(c.input), c.keys) << c.what;
    }
}

TEST(KeyDecoder, WithoutUtf8BytesAboveAsciiAreCp437)
{
    // As UTF-8 these three bytes make no character: 82 is a continuation without a lead, DB is a
    // lead whose continuation never comes, and FF never occurs in UTF-8.
    EXPECT_EQ(keys_of("\x82\xdb\xff"), (std::vector<int>{}));
    EXPECT_EQ(keys_of("\x82\xdb\xff", false), (std::vector<int>{0x82, 0xDB, 0xFF}));
}

// On a terminal the decision about an ESC waits for the next byte or for a
// silence; the decoder must say that it waits, and settle on the silence.
TEST(KeyDecoder, EscapeWaitsForTheNextByteOrASilence)
{
    KeyDecoder decoder;
    decoder.feed(27);
    EXPECT_FALSE(decoder.has_key());
    EXPECT_TRUE(decoder.waiting());
    EXPECT_TRUE(decoder.waiting_after_escape());
    decoder.settle();
    // ASSERT ends the test here if no key is ready, so take_key is not called on an empty decoder.
    ASSERT_TRUE(decoder.has_key());
    EXPECT_EQ(decoder.take_key(), 27);
    EXPECT_FALSE(decoder.waiting());

    decoder.feed(27);
    decoder.feed('[');
    EXPECT_TRUE(decoder.waiting());
    // Once '[' has followed, the ESC can no longer be a lone Escape, although the decoder still
    // waits for the rest.
    EXPECT_FALSE(decoder.waiting_after_escape());
    decoder.feed('B');
    EXPECT_FALSE(decoder.waiting());
    // The final 'B' makes both numbers of Down ready at once, so two takes follow without another
    // feed.
    EXPECT_EQ(decoder.take_key(), 0);
    EXPECT_EQ(decoder.take_key(), 80);
    EXPECT_FALSE(decoder.has_key());
}

// A flood of parameter bytes is still one key, and the decoder is back in
// order after it.
TEST(KeyDecoder, OverlongSequenceIsOneUnknownKey)
{
    // If the decoder gave up partway through the 200 digits, the rest would show as keys 49; the q
    // shows that '~' ended the sequence.
    const std::string input = "\x1b[" + std::string(200, '1') + "~q";
    EXPECT_EQ(keys_of(input), (std::vector<int>{0, kKeyUnknown, 'q'}));
}

}  // namespace
