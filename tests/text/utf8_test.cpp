// UTF-8 out of characters, and the strict decoding of texts read in.
#include <gtest/gtest.h>

#include <string>

#include "text/utf8.h"

namespace {

TEST(Utf8, Encoding)
{
    // Four bytes is the longest encoding; each check builds its string from the returned length,
    // so no terminator is needed.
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

TEST(Utf8, StrictDecoding)
{
    std::u32string out;
    std::string error;
    EXPECT_TRUE(from_utf8("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", &out, &error));
    EXPECT_EQ(out, U"A\u00E9\u20AC\U0001F600");
    EXPECT_EQ(to_utf8(out), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    // In order: a lead byte alone, an overlong '/', the surrogate U+D800, U+110000 (one past the
    // last character), a byte UTF-8 never uses, and a three-byte sequence cut after two.
    for (const char* bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF", "A\xE2\x82"}) {
        EXPECT_FALSE(from_utf8(bad, &out, &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
