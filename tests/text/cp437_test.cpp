/*
 * Checks the code page 437 conversions in both directions: the upper half must round trip, and
 * fixed pairs pin single characters.
 */
#include "text/cp437.h"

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
    // The way back covers the upper half only: 'A' and U+2640 have bytes below 128 and still give
    // -1, as does the euro sign.
    EXPECT_EQ(unicode_to_cp437(U'A'), -1);
    EXPECT_EQ(unicode_to_cp437(U'\u2640'), -1);
    EXPECT_EQ(unicode_to_cp437(U'\u20AC'), -1);
}

}  // namespace
