// UTF-8 in and out, for the whole tree: the terminal and the printer file
// are written in UTF-8, the tools write their texts and read true texts in it.
#pragma once

#include <cstddef>
#include <string>

// A character as UTF-8 into out (room for 4 bytes); the byte count, 1 to 4.
size_t utf8_encode(char32_t character, char* out);

void append_utf8(std::string* out, char32_t c);
std::string to_utf8(const std::u32string& text);

// Decodes text; fails at the first byte that is not well-formed UTF-8
// (overlong forms and surrogates included), telling its offset.
bool from_utf8(const std::string& text, std::u32string* out, std::string* error);
