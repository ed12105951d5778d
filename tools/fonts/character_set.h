// Which codes a font holds, and the display character each of them gets.
//
// A character set is written as items separated by commas:
//   65        one code, decimal (or 0x41, hexadecimal)
//   48-57     a range of codes, both ends included
//   30:=      a code of 32 or below with the display character given
//             explicitly (one printable ASCII character)
// Codes run from 1 to 253, the codes the evaluations and the derivation use.
// Printable ASCII, "33-126", is the usual set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* kPrintableAscii = "33-126";

struct CharacterEntry {
    uint8_t code;
    uint8_t display_char;  // 0 for codes above 32, which show themselves
};

// The codes of a character set in ascending order, each with its display
// character (display_char_for unless the set names one).
//   error: why the text is refused (empty, not a code, outside 1-253, a
//          range that runs backwards, a code named twice).
bool parse_character_set(const std::string& text, std::vector<CharacterEntry>* entries,
                         std::string* error);
// The same, codes only.
bool parse_character_set(const std::string& text, std::vector<uint8_t>* codes, std::string* error);

// The display character of a reference of that code: 0 (none) above 32,
// where the code shows itself; for 0 to 32, code + 64, the caret notation of
// control codes carried on to 32: 1 shows as "A" (^A), 26 as "Z", 27 as "[",
// 31 as "_", 32 as "`". A reference of code 32 or below stands for its
// display character: it is drawn as that character, and the engine counts
// it a variant of the reference whose code is that character.
uint8_t display_char_for(uint8_t code);

// The character a reference is drawn as, in Unicode: the code's own
// character above 32, the display character at 32 and below; each byte as
// the console shows it (CP437: 127 is U+2302, 128 U+00C7).
char32_t drawn_character(uint8_t code, uint8_t display_char);
