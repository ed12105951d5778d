// What kind of character a reading gave, for the decisions that weigh a
// word or a line by its letters and digits: ASCII only, as the fonts'
// codes are.
#pragma once

constexpr bool is_digit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

constexpr bool is_capital(char32_t c)
{
    return c >= U'A' && c <= U'Z';
}

constexpr bool is_small(char32_t c)
{
    return c >= U'a' && c <= U'z';
}

constexpr bool is_letter(char32_t c)
{
    return is_capital(c) || is_small(c);
}

// A letter, a digit, or a travel document's filler "<": what text reads
// as, where marks (".", "-", "`") are what a speck or a rule reads as.
constexpr bool is_text_character(char32_t c)
{
    return is_letter(c) || is_digit(c) || c == U'<';
}
