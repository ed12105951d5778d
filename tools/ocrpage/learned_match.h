// How much of its page a learned font reads back as the true text: a truth
// that belongs to another page still pairs lines by their lengths, and
// learns references that stand for nothing, so the font is read with
// before it is written.
#pragma once

#include <cstddef>  // bitmap.h uses size_t
#include <cstdint>
#include <string>

#include "tools/imageio/bitmap.h"

struct LearnedMatch {
    uint32_t page_characters = 0;  // every character the page's layout found
    uint32_t matched = 0;          // those read back as the truth has them
    // Half the page's characters or more.
    bool enough() const { return uint64_t{matched} * 2 >= page_characters && page_characters > 0; }
};

// Reads `page` with the font just learned in the engine (accepted by OCR0,
// features and limits derived) and counts the truth's characters that the
// reading gives in place (the alignment of score_reading, blanks left out).
// The engine's FontBuffer is as it was afterwards, so the font written is
// the font learned.
LearnedMatch match_learned_font(const Bitmap& page, const std::u32string& truth);
