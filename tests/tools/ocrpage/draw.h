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
