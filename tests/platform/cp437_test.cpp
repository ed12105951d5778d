/*
 * Checks the conversion from CP437 bytes to Unicode and back, and the UTF-8 encoding of characters
 * one to four bytes long.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace {

// Every byte above 127 maps to a distinct character that maps back.
TEST(Cp437, UpperHalfRoundTrips)
{
    for (int byte = 128; byte < 256; ++byte) {
        EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(static_cast<uint8_t>(byte))), byte) << byte;
    }
}

TEST(Cp437, KnownCharacters)
{
    EXPECT_EQ(cp437_to_unicode(0x0C), U'\u2640');
    EXPECT_EQ(cp437_to_unicode(0x01), U'\u263A');
    EXPECT_EQ(cp437_to_unicode(0x7F), U'\u2302');
    EXPECT_EQ(cp437_to_unicode('A'), U'A');
    EXPECT_EQ(cp437_to_unicode(0x80), U'\u00C7');
    EXPECT_EQ(cp437_to_unicode(0xB0), U'\u2591');
    EXPECT_EQ(cp437_to_unicode(0xC9), U'\u2554');
    EXPECT_EQ(cp437_to_unicode(0xE3), U'\u03C0');
    EXPECT_EQ(cp437_to_unicode(0xFE), U'\u25A0');
    // The way back gives -1 for characters outside the upper half: 'A' and U+2640 come from 0x41
    // and 0x0C yet do not return to them, and the euro sign is not in CP437.
    EXPECT_EQ(unicode_to_cp437(U'A'), -1);
    EXPECT_EQ(unicode_to_cp437(U'\u2640'), -1);
    EXPECT_EQ(unicode_to_cp437(U'\u20AC'), -1);
}

TEST(Cp437, Utf8Encoding)
{
    // The returned length alone bounds the text, since four bytes leave no room for a terminator.
    char out[4];
    EXPECT_EQ(utf8_encode(U'A', out), 1u);
    EXPECT_EQ(std::string(out, 1), "A");
    EXPECT_EQ(utf8_encode(U'\u00E9', out), 2u);
    EXPECT_EQ(std::string(out, 2), "\xc3\xa9");
    EXPECT_EQ(utf8_encode(U'\u2588', out), 3u);
    EXPECT_EQ(std::string(out, 3), "\xe2\x96\x88");
    EXPECT_EQ(utf8_encode(U'\U0001F600', out), 4u);
    EXPECT_EQ(std::string(out, 4), "\xf0\x9f\x98\x80");
}

}  // namespace
