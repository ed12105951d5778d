// PNG out for pictures of few colours drawn by the tools (the font report's
// heat map): 8-bit palette pixels, coded by a deflate coder of our own that
// is made for such pictures. Most of their rows repeat the row above, and
// the rest are made of long runs of one colour; so each row is filtered by
// "up" (its difference from the row above) where it repeats much of it,
// else left as it is, and the filtered bytes are coded as runs (a literal
// and copies of the byte before it) in one block of the fixed codes. The
// heat map of a 113-reference font (1948 x 1844 pixels) codes in about a
// millisecond, where libdeflate's fastest level takes ten on the same
// bytes, into a file about a tenth larger than zlib's default level makes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Writes a PNG of `width` x `height` pixels from `index`: rows of width
// bytes, top row first, each byte an entry of `palette` (`colours` entries
// of red, green and blue, 1 to 256 of them). False with a message on a size
// out of range, an index past the palette, or a write error.
bool write_png_palette(uint32_t width, uint32_t height, const uint8_t* palette, unsigned colours,
                       const uint8_t* index, FILE* out, std::string* error);
