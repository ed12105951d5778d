// A font file as FreeType reads it (TrueType, OpenType, and the bitmap
// formats BDF and PCF), rendered one character at a time into bi-level
// glyphs at one pixel size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/imageio/bitmap.h"

// One rendered character. `left` and `top` place the bitmap's top left
// pixel relative to the pen origin on the baseline: `left` pixels to the
// right, `top` pixels up (FreeType's convention). `advance` is the pen's
// move to the next character, in whole pixels.
struct Glyph {
    Bitmap bitmap;
    int left = 0;
    int top = 0;
    int advance = 0;
};

class FontFace {
public:
    FontFace();
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Opens the font file and sets the pixel size (the em square, in
    // pixels; for a bitmap font one of its sizes). pixel_size 0 opens the
    // font without choosing a size: call set_pixel_size before render.
    bool open(const std::string& path, unsigned pixel_size, std::string* error);
    bool set_pixel_size(unsigned pixel_size, std::string* error);

    // An outline font renders at any size; a bitmap font only at the sizes
    // it holds, fixed_sizes() in ascending order.
    bool scalable() const;
    std::vector<unsigned> fixed_sizes() const;
    unsigned pixel_size() const { return pixel_size_; }
    // Family and style, as the font names itself ("DejaVu Sans Mono Book").
    std::string name() const;

    bool has_glyph(uint32_t codepoint) const;
    // Renders a character (a Unicode code point) at the current size: grey
    // levels from the middle up are ink. Fails when the font has no glyph
    // for it or no size is set.
    bool render(uint32_t codepoint, Glyph* out, std::string* error);

    // The font's ascender above and descender below the baseline at the
    // current size, in pixels (the descender negative, as FreeType gives it).
    int ascender() const;
    int descender() const;

private:
    struct Handles;
    Handles* handles_;
    std::string path_;
    unsigned pixel_size_ = 0;
};

// U+0041 'A': a character named for messages.
std::string describe_character(uint32_t codepoint);
