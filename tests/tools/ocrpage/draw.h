// Drawing small test pages by hand: filled rectangles of ink.
#pragma once

#include <cstddef>  // bitmap.h uses size_t
#include <cstdint>

#include "tools/imageio/bitmap.h"

inline void fill(Bitmap& page, uint32_t x, uint32_t y, uint32_t w, uint32_t h)
{
    for (uint32_t yy = y; yy < y + h && yy < page.height; ++yy)
        for (uint32_t xx = x; xx < x + w && xx < page.width; ++xx) page.set_ink(xx, yy);
}

// A block "character" 10 columns wide and 20 rows tall, its bottom row at
// baseline, in the cell that starts at column x.
inline void block(Bitmap& page, uint32_t x, uint32_t baseline)
{
    fill(page, x + 3, baseline - 19, 10, 20);
}

// Every stroke one pixel thicker, to the right and down.
inline Bitmap thicker(const Bitmap& page)
{
    Bitmap out = page;
    for (uint32_t y = 0; y < page.height; ++y)
        for (uint32_t x = 0; x < page.width; ++x)
            if (page.ink(x, y)) {
                if (x + 1 < page.width) out.set_ink(x + 1, y);
                if (y + 1 < page.height) out.set_ink(x, y + 1);
            }
    return out;
}
