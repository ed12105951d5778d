// Pages turned about their centre: the size that holds the whole page, the
// direction (checked against netpbm's pnmrotate), a text page turned and
// turned back, grey pages, and the refusals.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/fonts/font_face.h"
#include "tools/imageio/page_limits.h"
#include "tools/imageio/pnm.h"
#include "tools/imageio/rotate.h"
#include "tools/textpage/text_render.h"

namespace {

const char* const kOcrB = "/usr/share/fonts/opentype/ocr-b/OCRB.otf";

Bitmap text_page(double dpi)
{
    FontFace face;
    std::string error;
    Bitmap page;
    TextPageLayout layout;
    layout.margin = -1;
    EXPECT_TRUE(face.open(kOcrB, pixel_size_for(10, dpi), &error)) << error;
    EXPECT_TRUE(render_text_page(face,
                                 U"The quick brown fox jumps over the lazy dog.\n"
                                 U"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<\n"
                                 U"Invoice 2024-117: 3 x widgets @ 12.50 = 37.50\n"
                                 U"{ \"id\": 42, \"ok\": true } (a|b) [c] ~e^f #$%&*\n",
                                 layout, &page, &error))
        << error;
    return page;
}

uint64_t ink_of(const Bitmap& page)
{
    uint64_t n = 0;
    for (uint32_t y = 0; y < page.height; ++y)
        for (uint32_t x = 0; x < page.width; ++x) n += page.ink(x, y);
    return n;
}

// Pixels that differ between a and the part of b of a's size about b's
// centre (b at least as large).
uint64_t differing_about_centre(const Bitmap& a, const Bitmap& b)
{
    const uint32_t dx = (b.width - a.width) / 2, dy = (b.height - a.height) / 2;
    uint64_t n = 0;
    for (uint32_t y = 0; y < a.height; ++y)
        for (uint32_t x = 0; x < a.width; ++x) n += a.ink(x, y) != b.ink(x + dx, y + dy);
    return n;
}

// Pixels that differ between a and b with b's column x + dx, row y + dy
// over a's (x, y); outside either is paper.
uint64_t differing_at(const Bitmap& a, const Bitmap& b, int dx, int dy)
{
    const auto ink = [](const Bitmap& m, int64_t x, int64_t y) {
        return x >= 0 && y >= 0 && x < m.width && y < m.height && m.ink(uint32_t(x), uint32_t(y));
    };
    uint64_t n = 0;
    const int64_t w = std::max(a.width, b.width) + 3, h = std::max(a.height, b.height) + 3;
    for (int64_t y = -3; y < h; ++y)
        for (int64_t x = -3; x < w; ++x) n += ink(a, x, y) != ink(b, x + dx, y + dy);
    return n;
}

// Ink outside the part of a's size about b's centre.
uint64_t ink_outside_centre(const Bitmap& a, const Bitmap& b)
{
    const uint32_t dx = (b.width - a.width) / 2, dy = (b.height - a.height) / 2;
    uint64_t n = 0;
    for (uint32_t y = 0; y < b.height; ++y)
        for (uint32_t x = 0; x < b.width; ++x)
            if (b.ink(x, y) && (x < dx || y < dy || x >= dx + a.width || y >= dy + a.height)) ++n;
    return n;
}

TEST(Rotate, SizeHoldsTheWholeTurnedPage)
{
    uint64_t w = 0, h = 0;
    rotated_size(300, 200, 0, &w, &h);
    EXPECT_EQ(w, 300u);
    EXPECT_EQ(h, 200u);
    rotated_size(300, 200, 90, &w, &h);
    EXPECT_EQ(w, 200u);
    EXPECT_EQ(h, 300u);
    rotated_size(301, 200, 90, &w, &h);
    EXPECT_EQ(w, 200u);
    EXPECT_EQ(h, 301u);
    // 359.8 and 323.2 at least, each as odd or even as the side it lies
    // nearest along.
    rotated_size(300, 200, -30, &w, &h);
    EXPECT_EQ(w, 360u);
    EXPECT_EQ(h, 324u);
    rotated_size(301, 201, 30, &w, &h);
    EXPECT_EQ(w, 363u);
    EXPECT_EQ(h, 325u);
    rotated_size(300, 200, -30, &w, &h);

    const Bitmap turned = rotate_bitmap(Bitmap(300, 200), -30);
    EXPECT_EQ(turned.width, w);
    EXPECT_EQ(turned.height, h);
    EXPECT_EQ(turned.stride, (turned.width + 7) / 8);
    EXPECT_EQ(ink_of(turned), 0u) << "new area is paper";
}

TEST(Rotate, NoTurnLeavesThePageAsItWas)
{
    const Bitmap page = text_page(200);
    const Bitmap same = rotate_bitmap(page, 0);
    ASSERT_EQ(same.width, page.width);
    ASSERT_EQ(same.height, page.height);
    EXPECT_EQ(same.bits, page.bits);

    Greymap grey(37, 11);
    for (uint32_t i = 0; i < grey.grey.size(); ++i) grey.grey[i] = static_cast<uint8_t>(i * 7);
    EXPECT_EQ(rotate_grey(grey, 0).grey, grey.grey);
    EXPECT_EQ(rotate_grey(grey, 360).grey, grey.grey);
}

TEST(Rotate, PositiveAnglesRiseToTheRight)
{
    // A level bar turned by +20 degrees: its right end is higher on the
    // page (a smaller row) than its left end.
    Bitmap bar(200, 60);
    for (uint32_t y = 28; y < 32; ++y)
        for (uint32_t x = 20; x < 180; ++x) bar.set_ink(x, y);
    const Bitmap turned = rotate_bitmap(bar, 20);
    double left_row = 0, right_row = 0;
    uint32_t left = 0, right = 0;
    for (uint32_t y = 0; y < turned.height; ++y)
        for (uint32_t x = 0; x < turned.width; ++x) {
            if (!turned.ink(x, y)) continue;
            if (x < turned.width / 4) left_row += y, ++left;
            if (x >= turned.width * 3 / 4) right_row += y, ++right;
        }
    ASSERT_GT(left, 0u);
    ASSERT_GT(right, 0u);
    const double rise = left_row / left - right_row / right;
    const double run = turned.width / 2.0 + 20;  // between the quarters' centres, about
    EXPECT_GT(rise, 0);
    EXPECT_NEAR(std::atan2(rise, run) * 180 / M_PI, 20, 3);
}

TEST(Rotate, TurnedAndTurnedBackStaysClose)
{
    if (access(kOcrB, R_OK) != 0) GTEST_SKIP() << "OCR-B face missing";
    for (double dpi : {150.0, 300.0}) {
        const Bitmap page = text_page(dpi);
        const uint64_t ink = ink_of(page);
        for (double degrees : {-10.0, -4.0, 1.5, 7.0}) {
            const Bitmap turned = rotate_bitmap(page, degrees);
            // Strokes keep their weight.
            EXPECT_NEAR(static_cast<double>(ink_of(turned)), static_cast<double>(ink), 0.03 * ink)
                << dpi << " dpi, " << degrees << " degrees";
            const Bitmap back = rotate_bitmap(turned, -degrees);
            ASSERT_GE(back.width, page.width);
            ASSERT_GE(back.height, page.height);
            // A pixel's worth of edge moves at most, and nothing lands
            // outside the page's place.
            EXPECT_LT(differing_about_centre(page, back), ink / 8) << dpi << " dpi, " << degrees << " degrees";
            EXPECT_EQ(ink_outside_centre(page, back), 0u);
        }
    }
}

TEST(Rotate, CornersAreKept)
{
    // Ink in every corner survives a turn: the output holds the whole page.
    Bitmap page(400, 300);
    for (uint32_t y = 0; y < 10; ++y)
        for (uint32_t x = 0; x < 10; ++x) {
            page.set_ink(x, y);
            page.set_ink(399 - x, y);
            page.set_ink(x, 299 - y);
            page.set_ink(399 - x, 299 - y);
        }
    for (double degrees : {15.0, -33.0, 90.0, 180.0}) {
        const Bitmap turned = rotate_bitmap(page, degrees);
        EXPECT_NEAR(static_cast<double>(ink_of(turned)), 400, 40) << degrees << " degrees";
    }
}

TEST(Rotate, AgreesWithPnmrotate)
{
    if (access(kOcrB, R_OK) != 0) GTEST_SKIP() << "OCR-B face missing";
    if (std::system("command -v pnmrotate >/dev/null 2>&1") != 0) GTEST_SKIP() << "netpbm not installed";
    const Bitmap page = text_page(200);
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("rotate-test-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    std::string error;
    FILE* f = std::fopen((dir + "/in.pbm").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(write_pbm(page, f, &error)) << error;
    std::fclose(f);
    for (double degrees : {-6.0, 3.0}) {
        const std::string command = "pnmrotate -background=white " + std::to_string(degrees) + " " + dir +
                                    "/in.pbm > " + dir + "/out.pgm 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        Bitmap theirs;
        f = std::fopen((dir + "/out.pgm").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(read_pnm(f, &theirs, 128, &error)) << error;
        std::fclose(f);
        const Bitmap ours = rotate_bitmap(page, degrees);
        // Sizes differ by their rounding, and so the centres by a pixel or
        // so: the two laid over each other as they agree best.
        ASSERT_LE(std::abs(int64_t{ours.width} - theirs.width), 3);
        ASSERT_LE(std::abs(int64_t{ours.height} - theirs.height), 3);
        // The two interpolate differently (three shears there), so stroke
        // edges differ by a pixel here and there: a quarter of the ink on
        // strokes four pixels thick. A turn the wrong way differs by more
        // than all the ink.
        const auto least_difference = [&](const Bitmap& mine) {
            uint64_t least = UINT64_MAX;
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx) least = std::min(least, differing_at(mine, theirs, dx, dy));
            return least;
        };
        const double ink = static_cast<double>(ink_of(page));
        EXPECT_LT(least_difference(ours), 0.35 * ink) << degrees << " degrees";
        EXPECT_GT(least_difference(rotate_bitmap(page, -degrees)), ink) << degrees << " degrees";
    }
    std::filesystem::remove_all(dir);
}

TEST(Rotate, GreyTurnedAndBack)
{
    // A smooth grey ramp with a dark square: bilinear sampling keeps it
    // within a few levels after a turn and back; the new area is white.
    Greymap page(240, 160);
    for (uint32_t y = 0; y < page.height; ++y)
        for (uint32_t x = 0; x < page.width; ++x)
            page.row(y)[x] = static_cast<uint8_t>(x >= 100 && x < 140 && y >= 60 && y < 100 ? 20 : 60 + x / 2);
    const Greymap turned = rotate_grey(page, 12);
    EXPECT_EQ(turned.at(0, 0), 255);
    EXPECT_EQ(turned.at(turned.width - 1, turned.height - 1), 255);
    const Greymap back = rotate_grey(turned, -12);
    ASSERT_GE(back.width, page.width);
    const uint32_t dx = (back.width - page.width) / 2, dy = (back.height - page.height) / 2;
    double total = 0;
    uint32_t counted = 0;
    // Away from the page's edge, where paper blends in.
    for (uint32_t y = 4; y + 4 < page.height; ++y)
        for (uint32_t x = 4; x + 4 < page.width; ++x) {
            total += std::abs(int{page.at(x, y)} - int{back.at(x + dx, y + dy)});
            ++counted;
        }
    EXPECT_LT(total / counted, 3.0);
}


TEST(Rotate, EvenGreyPaperTurnsAsItsPixelsDo)
{
    // Paper of one grey that is not white, as a scanner gives it, is settled
    // a block at a time: it must come out that grey inside the page, blend
    // only into the white past the page's edge, and leave the marks on it
    // where the pixel-by-pixel sampling puts them. A mark beside a block
    // edge and one at the page's odd right edge test the blocks' borders.
    for (const double degrees : {0.0007, 2.5, -7.0}) {
        for (const RotateGrid grid : {RotateGrid::page, RotateGrid::between}) {
            Greymap paper(203, 157, 230);
            const Greymap plain = rotate_grey(paper, degrees, nullptr, grid);
            // The page's edges blend alike on every side, its right and
            // bottom ones cutting blocks short as much as its left and top.
            uint64_t even = 0, blends[2][2] = {};
            for (uint32_t v = 0; v < plain.height; ++v)
                for (uint32_t u = 0; u < plain.width; ++u) {
                    const uint8_t g = plain.at(u, v);
                    ASSERT_GE(g, 230);
                    even += g == 230;
                    if (g != 230 && g != 255) ++blends[u * 2 / plain.width][v * 2 / plain.height];
                }
            EXPECT_GE(even, uint64_t{199} * 153) << degrees;
            EXPECT_NEAR(double(blends[0][0] + blends[0][1]), double(blends[1][0] + blends[1][1]), 8) << degrees;
            EXPECT_NEAR(double(blends[0][0] + blends[1][0]), double(blends[0][1] + blends[1][1]), 8) << degrees;

            Greymap marked = paper;
            for (uint32_t y = 70; y < 74; ++y)
                for (uint32_t x = 63; x < 66; ++x) marked.row(y)[x] = 10;
            marked.row(100)[202] = 0;
            const Greymap turned = rotate_grey(marked, degrees, nullptr, grid);
            ASSERT_EQ(turned.grey.size(), plain.grey.size());
            uint32_t changed = 0, dark = 0;
            for (size_t i = 0; i < turned.grey.size(); ++i) {
                changed += turned.grey[i] != plain.grey[i];
                dark += turned.grey[i] < 100;
            }
            // Each mark touches only the output pixels that sample it.
            EXPECT_GT(changed, 12u) << degrees;
            EXPECT_LT(changed, 60u) << degrees;
            EXPECT_GE(dark, 4u) << degrees;
        }
    }
}
TEST(Rotate, RefusesWhatCannotBeHeld)
{
    std::string error;
    EXPECT_EQ(rotate_bitmap(Bitmap(), 3, &error).width, 0u);
    EXPECT_NE(error.find("empty"), std::string::npos) << error;

    error.clear();
    EXPECT_EQ(rotate_bitmap(Bitmap(20, 20), std::nan(""), &error).width, 0u);
    EXPECT_FALSE(error.empty());

    // A strip as wide as the readers take, turned on its corner, would
    // need far more than the page limit.
    error.clear();
    const Bitmap strip(kMaxPageSide, 2);
    const Bitmap refused = rotate_bitmap(strip, 45, &error);
    EXPECT_EQ(refused.width, 0u);
    EXPECT_TRUE(refused.bits.empty());
    EXPECT_NE(error.find("too large"), std::string::npos) << error;

    // Grey, a byte a pixel, is held to fewer pixels than bi-level.
    error.clear();
    EXPECT_EQ(rotate_grey(Greymap(20000, 1), 45, &error).width, 0u);
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
}

}  // namespace
