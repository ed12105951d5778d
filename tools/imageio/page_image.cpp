/*
 * Reads a page into grey or bits, and turns kept grey into bits when asked. A page is built in a
 * local object through a sink and handed over only after the reading succeeds. Thresholding works
 * row by row, packing eight pixels a byte with the leftmost in the highest bit.
 */
#include "tools/imageio/page_image.h"

#include "tools/imageio/page_limits.h"
#include "tools/imageio/page_sink.h"

bool read_page_image(const std::string& path, ImageRows image_rows, PageImage* page, PageFormat* format,
                     bool* coded, std::string* error)
{
    // Filled in place of *page, which a failed reading therefore leaves untouched.
    PageImage result;
    PageSink sink(&result);
    if (!read_page_to(path, image_rows, &sink, format, coded, error)) return false;
    sink.commit();
    *page = std::move(result);
    return true;
}

void threshold_grey_row(const uint8_t* grey, uint32_t width, uint8_t threshold, uint8_t* bits)
{
    // Eight pixels a byte without a branch each: the grey readers spend
    // their time here on large pages.
    const uint32_t whole = width / 8;
    for (uint32_t i = 0; i < whole; ++i, grey += 8) {
        uint32_t byte = 0;
        for (uint32_t b = 0; b < 8; ++b) byte = byte << 1 | uint32_t{grey_is_ink(grey[b], threshold)};
        bits[i] = static_cast<uint8_t>(byte);
    }
    const uint32_t rest = width % 8;
    if (rest == 0) return;
    uint32_t byte = 0;
    for (uint32_t b = 0; b < rest; ++b) byte = byte << 1 | uint32_t{grey_is_ink(grey[b], threshold)};
    // Moves the leftover pixels to the top of the byte: at width 10, two ink pixels give 3, stored
    // as 3 << 6 = 0xC0.
    bits[whole] = static_cast<uint8_t>(byte << (8 - rest));
}

Bitmap threshold_grey(const Greymap& grey, uint8_t threshold)
{
    Bitmap page(grey.width, grey.height);
    for (uint32_t y = 0; y < grey.height; ++y) threshold_grey_row(grey.row(y), grey.width, threshold, page.row(y));
    return page;
}

Bitmap page_bilevel(const PageImage& page, uint8_t threshold)
{
    return page.grey_source ? threshold_grey(page.grey, threshold) : page.bilevel;
}
