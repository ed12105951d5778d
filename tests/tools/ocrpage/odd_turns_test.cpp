// Words that tell a face misread from its own: the turns counted against a
// line when two fonts cover it about as well.
#include <gtest/gtest.h>

#include <string>

#include "tools/ocrpage/page_reading.h"

namespace {

TEST(OddTurns, CountedOnlyInWordsOfSmallLetters)
{
    const struct {
        std::u32string word;
        uint32_t turns;
    } cases[] = {
        {U"Surname:", 0}, {U"5urname:", 1}, {U"NattonalIty", 1}, {U"Nat1onal1ty", 4},
        {U"IBBB", 0},     {U"2I", 0},       {U"O5BORNE", 0},     {U"09IF3566<4LSO", 0},
        {U"McDonald", 1}, {U"x", 0},        {U"", 0},            {U"ab-Cd", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(odd_turns_in_word(c.word.data(), c.word.size()), c.turns)
            << std::string(c.word.begin(), c.word.end());
}

}  // namespace
