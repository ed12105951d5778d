// Learning a font from a page whose text is known: the page laid out as for
// reading, its characters matched to the true text line by line, and each
// code's reference made the pixel majority of its instances, framed as a
// sample is framed for reading.
#pragma once

#include <cstddef>  // bitmap.h uses size_t
#include <string>
#include <vector>

#include "tools/imageio/bitmap.h"

struct LearnReport {
    int references = 0;
    int characters = 0;   // instances used
    int lines_used = 0;
    double scale = 1;     // the page's characters were framed at this scale
    std::vector<std::string> notes;  // lines left out, and why
};

// The code a character of the true text is learned as: printable ASCII as
// itself, other characters the code whose console character (CP437) it is;
// 0 when it has none (codes 1-253 only).
uint8_t code_for_character(char32_t c);

// Fills the engine's FontBuffer with the learned font (accepted by OCR0,
// features and limits derived for all references), ready for
// write_font_file.
//   truth: the page's text, UTF-8 decoded; blanks do not count.
//   error: a character of the truth without a code, more than 113 different
//          characters, a page without text or a truth that fits none of its
//          lines.
// Notes:
//   1. Page lines pair with the truth's lines in order when both have as
//      many; otherwise each truth line takes the next page line with as
//      many characters. A pair whose counts differ is left out (a note).
//   2. The references are framed at the page's scale when all characters
//      used fit the 32 x 32 frame on one common baseline, else at the
//      largest scale at which they do.
//   3. A line's baseline is the most common bottom row of its capitals and
//      digits (the layout's when it has fewer than two), so that marks
//      standing above the baseline are learned where they stand.
//   4. FontBuffer is changed only on success.
bool learn_font(const Bitmap& page, const std::u32string& truth, LearnReport* report, std::string* error);
