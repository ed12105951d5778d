// The picture of a zone taken again from the grey page: turned and
// enlarged, between the page's pixels.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tools/imageio/greymap.h"
#include "tools/ocrpage/mrz_zone.h"

namespace {

Greymap stripes(uint32_t width, uint32_t height)
{
    Greymap g(width, height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) g.row(y)[x] = static_cast<uint8_t>((x / 3 + y / 5) % 2 ? 30 : 220);
    return g;
}

// Level and at its own size, the region is the page's pixels themselves.
TEST(ZonePicture, AtItsOwnSizeIsThePage)
{
    const Greymap page = stripes(40, 30);
    const Greymap picture = zone_picture(page, Box{10, 5, 30, 25}, 0, 1);
    ASSERT_EQ(picture.width, 20u);
    ASSERT_EQ(picture.height, 20u);
    for (uint32_t y = 0; y < 20; ++y)
        for (uint32_t x = 0; x < 20; ++x) ASSERT_EQ(picture.row(y)[x], page.row(y + 5)[x + 10]) << x << "," << y;
}

// Enlarged three times, a stroke's edge is crossed within the source's
// pixel on either side of it, and no value leaves the page's range; past
// the page is paper (which the page's first columns feel).
TEST(ZonePicture, EnlargedEdgesStayWhereTheyWere)
{
    Greymap page(20, 4);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 20; ++x) page.row(y)[x] = x < 10 ? 0 : 255;
    const Greymap picture = zone_picture(page, Box{0, 0, 24, 4}, 0, 3);
    ASSERT_EQ(picture.width, 72u);
    const uint8_t* row = picture.row(6);
    for (uint32_t u = 6; u < 24; ++u) EXPECT_LE(row[u], 8) << u;         // ink, to within a source pixel
    for (uint32_t u = 33; u < 60; ++u) EXPECT_GE(row[u], 247) << u;      // paper
    EXPECT_EQ(row[71], 255);                                              // beyond the page
    EXPECT_LT(row[29], 128);
    EXPECT_GT(row[31], 128);
}

}  // namespace
