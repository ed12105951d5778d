// What every page a reader gives must be, whatever the file held: a size
// within the page limits, rows of exactly the stride, and no ink in a row's
// padding bits.
#pragma once

#include <cstdint>

#include "tools/imageio/bitmap.h"
#include "tools/imageio/greymap.h"
#include "tools/imageio/page_limits.h"

inline bool page_well_formed(const Bitmap& page)
{
    if (page.width == 0 || page.height == 0 || page.width > kMaxPageSide || page.height > kMaxPageSide) return false;
    if (page.stride != (page.width + 7) / 8) return false;
    if (page.bits.size() != uint64_t{page.stride} * page.height) return false;
    if (page.bits.size() > kMaxPageBytes) return false;
    const uint8_t padding = static_cast<uint8_t>(~page.last_byte_mask());
    for (uint32_t y = 0; y < page.height; ++y)
        if (page.row(y)[page.stride - 1] & padding) return false;
    return true;
}

inline bool grey_well_formed(const Greymap& grey)
{
    return grey.width != 0 && grey.height != 0 && uint64_t{grey.width} * grey.height <= kMostColourPixels &&
           grey.grey.size() == uint64_t{grey.width} * grey.height;
}

inline bool same_page(const Bitmap& a, const Bitmap& b)
{
    return a.width == b.width && a.height == b.height && a.bits == b.bits;
}
