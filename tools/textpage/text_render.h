// Text set in a real font as a bi-level page, the way a printer would set
// it: each character's glyph on the line's baseline, the pen moved by the
// glyph's advance, lines one line height apart.
#pragma once

#include <cstddef>  // bitmap.h uses size_t
#include <string>

#include "tools/fonts/font_face.h"
#include "tools/imageio/bitmap.h"

struct TextPageLayout {
    int margin = 0;             // blank pixels on every side; < 0: the pixel size
    double line_spacing = 1.25; // line height as a share of the pixel size
};

// Renders the lines of `text` (separated by "\n") with `face` at its current
// size. The page is as wide as the longest line and as tall as the lines
// need, plus the margins.
//   error: a character the face has no glyph for, a face without a size, or
//          a page larger than the page readers take (page_limits.h).
// Notes:
//   1. A blank moves the pen by the advance of the face's space, or half the
//      pixel size when the face has none; a tab by eight of those.
//   2. Ink that overhangs a line's box (a descender of a tightly spaced
//      line) is kept: glyphs are OR-ed into the page.
bool render_text_page(FontFace& face, const std::u32string& text, const TextPageLayout& layout,
                      Bitmap* page, std::string* error);

// Pixel size of `points` at `dpi` (one point a 72nd of an inch), rounded.
unsigned pixel_size_for(double points, double dpi);
