// UTF-8 in and out: the page text is written as UTF-8, true texts are read
// as UTF-8.
#pragma once

#include <string>

void append_utf8(std::string* out, char32_t c);
std::string to_utf8(const std::u32string& text);

// Decodes text; fails at the first byte that is not well-formed UTF-8
// (overlong forms and surrogates included), telling its offset.
bool from_utf8(const std::string& text, std::u32string* out, std::string* error);
