// A dot the cut lost: small print's "i" and "j" can keep only a pixel or two
// of their dot, which the layout leaves out as a speck, and the stem alone
// then reads as another letter ("i" as "z"). A character read poorly under
// such a speck is read again with it.
#pragma once

#include "tools/ocrpage/page_reading.h"

// The speck above character c of `line` that may be its dot: within the
// line's rows and over the character's columns, at most a quarter of the
// text height above it, the character starting lower than the line's
// tallest (an x-height letter: a speck over a capital is no dot). -1 when
// there is none, or when the page's specks are many (noise, a copy's
// toner: a speck there is more likely dirt).
int64_t dot_over(const PageLayout& layout, const PageLine& line, const PageChar& c);

// Reads again, each with the speck over it, the characters that no search
// accepted or that were accepted only far from their reference, and takes
// the new reading where a search accepts it much nearer.
void decide_dots(PageReading* reading, int32_t baseline_row, int reject_above);
