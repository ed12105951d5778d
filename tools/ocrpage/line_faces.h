// A page of two faces read with a font for each: which of the fonts'
// readings each line keeps.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/ocrpage/page_reading.h"

// Takes from `other`, a reading of the same page with font number `font`,
// every line that it reads better: a lower sum of the characters' total
// errors (both sides, each up to 100) and of 100 for each odd turn in its
// words (odd_turns_in_word); a line that both cover about as well goes
// with its block's lines above and below when they agree (at a block's
// first or last line, the two next to it), and one covered less alike
// with all the other lines of a block of five or more when they agree.
void keep_better_lines(PageReading* reading, const PageReading& other, uint8_t font);

// The turns within a word that no text of small letters holds: a digit
// next to a letter, or a capital after a small letter, in a word that has
// small letters ("5urname" 1, "NattonalIty" 1; "O5BORNE" and "2I" none).
// Two fonts' readings of a line that cover it about as well are told
// apart by them.
uint32_t odd_turns_in_word(const char32_t* word, size_t n);
