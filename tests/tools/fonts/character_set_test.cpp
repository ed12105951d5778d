// Character sets as users write them, and the display characters of the
// codes of 32 and below.
#include <gtest/gtest.h>

#include "tools/fonts/character_set.h"

namespace {

// A failed parse is recorded with EXPECT, not ASSERT, so the calling test runs on with whatever
// the vector holds; the text and the parser's message are printed with the failure.
std::vector<CharacterEntry> parsed(const std::string& text)
{
    std::vector<CharacterEntry> entries;
    std::string error;
    EXPECT_TRUE(parse_character_set(text, &entries, &error)) << text << ": " << error;
    return entries;
}

// Compares position by position, so the same codes in another order count as different. The size
// check comes first because the loop indexes b by a's size.
bool same(const std::vector<CharacterEntry>& a, const std::vector<CharacterEntry>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].code != b[i].code || a[i].display_char != b[i].display_char) return false;
    }
    return true;
}

TEST(CharacterSetTest, PrintableAsciiIsTheNinetyFourCodesFromBangToTilde)
{
    const std::vector<CharacterEntry> entries = parsed(kPrintableAscii);
    ASSERT_EQ(entries.size(), 94u);
    for (size_t i = 0; i < entries.size(); ++i) {
        // The first entry is 33 '!' and the last, at index 93, is 33 + 93 = 126 '~'.
        EXPECT_EQ(entries[i].code, 33 + i);
        EXPECT_EQ(entries[i].display_char, 0);
    }
}

TEST(CharacterSetTest, ItemsGiveAscendingCodesWithTheirDisplayCharacters)
{
    struct Case {
        const char* text;
        std::vector<CharacterEntry> entries;
    };
    // Items may come in any order, but the entries come out ascending: "90,48-50" gives 48, 49,
    // 50, 90. Blanks around items and around the colon are skipped. A code of 32 or below without
    // its own display character gets code + 64, so 32 shows 96, the backquote; higher codes get 0.
    const Case cases[] = {
        {"65", {{65, 0}}},
        {" 67 , 0x41,0X42 ", {{65, 0}, {66, 0}, {67, 0}}},
        {"90,48-50", {{48, 0}, {49, 0}, {50, 0}, {90, 0}}},
        {"1-3", {{1, 'A'}, {2, 'B'}, {3, 'C'}}},
        {"30:=,45", {{30, '='}, {45, 0}}},
        {"32, 31 : x", {{31, 'x'}, {32, '`'}}},
        {"253", {{253, 0}}},
        {"7-7", {{7, 'G'}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(same(parsed(c.text), c.entries));
    }
}

TEST(CharacterSetTest, RefusedSetsSayWhy)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // Messages quote a code as typed, hence 0x100 and not 256. In "-5" the dash is taken as a
    // range sign, so the empty text before it is what gets refused. A code inside a range counts
    // as a repeat too, as 65 does in 60-70.
    const Case cases[] = {
        {"", "empty character set"},
        {"  ", "empty character set"},
        {"65,,66", "empty item in character set '65,,66'"},
        {"65,", "empty item in character set '65,'"},
        {"0", "code 0 is outside 1-253"},
        {"254", "code 254 is outside 1-253"},
        {"0x100", "code 0x100 is outside 1-253"},
        {"99999999999999999999", "code 99999999999999999999 is outside 1-253"},
        {"A", "'A' is not a code"},
        {"0x", "'0x' is not a code"},
        {"6 5", "'6 5' is not a code"},
        {"-5", "'' is not a code"},
        {"90-65", "range 90-65 runs backwards"},
        {"65,60-70", "code 65 is named twice"},
        {"30:=,30", "code 30 is named twice"},
        {"65:A", "code 65 shows itself; only codes of 32 and below take a display character"},
        {"30:ab", "display character of code 30 must be one printable ASCII character, not 'ab'"},
        {"30:", "display character of code 30 must be one printable ASCII character, not ''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // An entry no case asks for, so that a refused parse which cleared or filled the vector
        // would show.
        std::vector<CharacterEntry> entries = {{99, 0}};
        std::string error;
        EXPECT_FALSE(parse_character_set(c.text, &entries, &error));
        EXPECT_EQ(error, c.message);
        ASSERT_EQ(entries.size(), 1u);  // untouched
        EXPECT_EQ(entries[0].code, 99);
    }
}

TEST(CharacterSetTest, CodesOnlyFormGivesTheSameCodes)
{
    std::vector<uint8_t> codes;
    std::string error;
    ASSERT_TRUE(parse_character_set("5,30:=,1-2", &codes, &error));
    // The display character given for 30 has no place in this form; only the sorted codes remain.
    EXPECT_EQ(codes, (std::vector<uint8_t>{1, 2, 5, 30}));
    EXPECT_FALSE(parse_character_set("0", &codes, &error));
}

TEST(CharacterSetTest, LowCodesShowTheirCaretLetterAndHigherCodesThemselves)
{
    struct Case {
        uint8_t code;
        uint8_t shown;
    };
    for (const Case c : {Case{0, '@'}, Case{1, 'A'}, Case{26, 'Z'}, Case{27, '['}, Case{30, '^'},
                         Case{31, '_'}, Case{32, '`'}, Case{33, 0}, Case{65, 0}, Case{200, 0},
                         Case{253, 0}}) {
        // As an int the code is traced as a number; a uint8_t would print as a raw character.
        SCOPED_TRACE(int{c.code});
        EXPECT_EQ(display_char_for(c.code), c.shown);
    }
}

TEST(CharacterSetTest, ReferencesAreDrawnAsTheCharacterTheyStandFor)
{
    struct Case {
        uint8_t code;
        uint8_t display;
        char32_t drawn;
    };
    // A nonzero display character wins over the code. Without one the code itself decides: ASCII
    // up to 126, then the characters of code page 437, such as 219 for the full block.
    for (const Case c : {Case{65, 0, U'A'}, Case{126, 0, U'~'}, Case{1, 'A', U'A'}, Case{30, '=', U'='},
                         Case{127, 0, U'\u2302'}, Case{128, 0, U'\u00C7'}, Case{219, 0, U'\u2588'}}) {
        SCOPED_TRACE(int{c.code});
        EXPECT_EQ(drawn_character(c.code, c.display), c.drawn);
    }
}

}  // namespace
