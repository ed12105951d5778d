// Binarisation by the page itself: Otsu's global threshold for light ink,
// blurred strokes and blank pages, Sauvola's local one against a brute-force
// reckoning of its formula and on pages under uneven light, where no global
// threshold will do.
#include "tools/imageio/binarize.h"

#include <cmath>

#include <gtest/gtest.h>

#include "page_text.h"
#include "tools/imageio/page_image.h"

namespace {

constexpr uint32_t kWidth = 400, kHeight = 300;

// Text-like ink: lines of characters 24 rows high, each of a few vertical
// strokes 3 pixels wide with a bar along the top, in 18-pixel cells.
Bitmap strokes_page(uint32_t width, uint32_t height)
{
    Bitmap ink(width, height);
    uint32_t state = 99;
    for (uint32_t line = 20; line + 24 < height - 10; line += 40)
        for (uint32_t cell = 20; cell + 18 < width - 20; cell += 18) {
            state = state * 1664525u + 1013904223u;
            if ((state >> 29) == 0) continue;  // a space
            for (uint32_t y = line; y < line + 24; ++y)
                for (uint32_t x = cell + 2; x < cell + 14; ++x)
                    if ((x - cell - 2) % 6 < 3 || y < line + 3) ink.set_ink(x, y);
        }
    return ink;
}

// Ink and paper of the given greys, plus noise of up to +-`noise`.
Greymap grey_page(const Bitmap& ink, uint8_t ink_grey, uint8_t paper_grey, int noise = 0)
{
    Greymap g(ink.width, ink.height);
    uint32_t state = 5;
    for (uint32_t y = 0; y < ink.height; ++y)
        for (uint32_t x = 0; x < ink.width; ++x) {
            state = state * 1664525u + 1013904223u;
            const int jitter = noise == 0 ? 0 : static_cast<int>((state >> 16) % (2 * noise + 1)) - noise;
            g.row(y)[x] = static_cast<uint8_t>(std::clamp((ink.ink(x, y) ? ink_grey : paper_grey) + jitter, 0, 255));
        }
    return g;
}

// A box blur of (2r + 1) squared pixels, as an out-of-focus camera gives.
Greymap blurred(const Greymap& g, uint32_t r)
{
    Greymap out(g.width, g.height);
    for (uint32_t y = 0; y < g.height; ++y)
        for (uint32_t x = 0; x < g.width; ++x) {
            uint32_t sum = 0, n = 0;
            for (uint32_t v = y > r ? y - r : 0; v <= std::min(g.height - 1, y + r); ++v)
                for (uint32_t u = x > r ? x - r : 0; u <= std::min(g.width - 1, x + r); ++u, ++n) sum += g.at(u, v);
            out.row(y)[x] = static_cast<uint8_t>((sum + n / 2) / n);
        }
    return out;
}

uint64_t ink_count(const Bitmap& page)
{
    uint64_t n = 0;
    for (const uint8_t b : page.bits) n += static_cast<uint64_t>(__builtin_popcount(b));
    return n;
}

uint64_t differing(const Bitmap& a, const Bitmap& b)
{
    uint64_t n = 0;
    for (size_t i = 0; i < a.bits.size(); ++i) n += static_cast<uint64_t>(__builtin_popcount(a.bits[i] ^ b.bits[i]));
    return n;
}

TEST(Otsu, InkOfAnyGreyOnWhiteIsSplitHalfway)
{
    const Bitmap ink = strokes_page(kWidth, kHeight);
    for (const uint8_t ink_grey : {0, 60, 150, 200, 220}) {
        SCOPED_TRACE(int{ink_grey});
        const Greymap clean = grey_page(ink, ink_grey, 255);
        const uint8_t t = otsu_threshold(clean);
        EXPECT_EQ(t, (ink_grey + 1 + 255 + 1) / 2);  // the middle of the gap ink_grey + 1 .. 255
        EXPECT_EQ(threshold_grey(clean, t).bits, ink.bits);
        // With noise the histogram has no gap, yet the split stays between.
        const Greymap noisy = grey_page(ink, ink_grey, 255, 6);
        const GreyStats stats = grey_stats(noisy);
        EXPECT_GT(stats.otsu, ink_grey + 6);
        EXPECT_LE(stats.otsu, 255 - 6);
        EXPECT_EQ(threshold_grey(noisy, stats.otsu).bits, ink.bits);
        EXPECT_TRUE(stats.contrast);
        EXPECT_TRUE(stats.holds_ink) << stats.separability;
        EXPECT_EQ(stats.darkest, std::max(0, ink_grey - 6));
        EXPECT_GE(stats.paper, 249);
    }
}

TEST(Otsu, BlurredStrokesKeepTheirCoresAndLeaveThePaper)
{
    const Bitmap ink = strokes_page(kWidth, kHeight);
    for (const uint8_t ink_grey : {0, 160}) {
        SCOPED_TRACE(int{ink_grey});
        const Greymap grey = blurred(grey_page(ink, ink_grey, 250), 1);
        const GreyStats stats = grey_stats(grey);
        EXPECT_TRUE(stats.holds_ink);
        const Bitmap page = threshold_grey(grey, stats.otsu);
        // Blurring moves each edge by at most a pixel either way: the read
        // page lies between the ink thinned and the ink thickened by one.
        uint64_t lost = 0, gained = 0;
        for (uint32_t y = 1; y + 1 < kHeight; ++y)
            for (uint32_t x = 1; x + 1 < kWidth; ++x) {
                bool all = true, any = false;
                for (uint32_t v = y - 1; v <= y + 1; ++v)
                    for (uint32_t u = x - 1; u <= x + 1; ++u) {
                        all = all && ink.ink(u, v);
                        any = any || ink.ink(u, v);
                    }
                lost += all && !page.ink(x, y);
                gained += !any && page.ink(x, y);
            }
        EXPECT_EQ(lost, 0u);
        EXPECT_EQ(gained, 0u);
        EXPECT_GT(ink_count(page), ink_count(ink) * 8 / 10);
    }
}

TEST(GreyStats, BlankAndNoisePagesHoldNoInk)
{
    for (const uint8_t shade : {0, 128, 181, 255}) {
        SCOPED_TRACE(int{shade});
        const Greymap blank(kWidth, kHeight, shade);
        const GreyStats stats = grey_stats(blank);
        EXPECT_EQ(stats.otsu, 0);  // nothing lies below 0
        EXPECT_EQ(stats.darkest, shade);
        EXPECT_EQ(stats.paper, shade);
        EXPECT_FALSE(stats.contrast);
        EXPECT_FALSE(stats.holds_ink);
        EXPECT_EQ(stats.pixels, uint64_t{kWidth} * kHeight);
        EXPECT_EQ(stats.histogram[shade], stats.pixels);
        EXPECT_EQ(ink_count(threshold_grey(blank, otsu_threshold(blank))), 0u);
        EXPECT_EQ(ink_count(sauvola_binarize(blank)), 0u);
    }
    // Paper grain: a bell of noise about 200, as wide as light ink's
    // contrast, is one class, not two.
    Greymap grain(kWidth, kHeight);
    uint32_t state = 3;
    for (uint8_t& g : grain.grey) {
        int sum = 0;
        for (int i = 0; i < 4; ++i) {
            state = state * 1664525u + 1013904223u;
            sum += static_cast<int>((state >> 16) % 31);
        }
        g = static_cast<uint8_t>(200 - 60 + sum);
    }
    const GreyStats stats = grey_stats(grain);
    EXPECT_TRUE(stats.contrast);
    EXPECT_FALSE(stats.holds_ink) << stats.separability;
    EXPECT_LT(stats.separability, 0.7);
    // A single speck still makes a page of contrast, and holds ink.
    Greymap speck(kWidth, kHeight, 240);
    for (uint32_t y = 100; y < 104; ++y)
        for (uint32_t x = 100; x < 104; ++x) speck.row(y)[x] = 30;
    const GreyStats speck_stats = grey_stats(speck);
    EXPECT_TRUE(speck_stats.holds_ink);
    EXPECT_EQ(ink_count(threshold_grey(speck, speck_stats.otsu)), 16u);
}

// Sauvola's formula reckoned the slow way, in double.
Bitmap sauvola_by_hand(const Greymap& g, uint32_t window, double k)
{
    Bitmap page(g.width, g.height);
    const uint32_t r = window / 2;
    for (uint32_t y = 0; y < g.height; ++y)
        for (uint32_t x = 0; x < g.width; ++x) {
            double sum = 0, squares = 0, n = 0;
            for (uint32_t v = y > r ? y - r : 0; v <= std::min(g.height - 1, y + r); ++v)
                for (uint32_t u = x > r ? x - r : 0; u <= std::min(g.width - 1, x + r); ++u, ++n) {
                    sum += g.at(u, v);
                    squares += static_cast<double>(g.at(u, v)) * g.at(u, v);
                }
            const double m = sum / n, s = std::sqrt(std::max(0.0, squares / n - m * m));
            if (g.at(x, y) < m * (1 + k * (s / kSauvolaRange - 1))) page.set_ink(x, y);
        }
    return page;
}

TEST(Sauvola, MatchesTheFormulaReckonedByHand)
{
    const Greymap textured = grey_page(strokes_page(97, 61), 70, 220, 40);
    Greymap random(53, 71);
    uint32_t state = 17;
    for (uint8_t& g : random.grey) g = static_cast<uint8_t>((state = state * 1664525u + 1013904223u) >> 24);
    for (const Greymap* page : {&textured, const_cast<const Greymap*>(&random)})
        for (const uint32_t window : {1u, 3u, 4u, 15u, 31u, 101u, 1000u})
            for (const double k : {0.2, 0.34, 0.5}) {
                SCOPED_TRACE(testing::Message() << page->width << " wide, window " << window << ", k " << k);
                const Bitmap want = sauvola_by_hand(*page, window, k);
                const Bitmap got = sauvola_binarize(*page, window, k);
                ASSERT_EQ(got.width, want.width);
                ASSERT_EQ(got.height, want.height);
                // Single precision may tip a pixel lying on the threshold.
                EXPECT_LE(differing(got, want), 2u);
                for (uint32_t y = 0; y < got.height; ++y)
                    EXPECT_EQ(got.row(y)[got.stride - 1] & ~got.last_byte_mask(), 0);
            }
}

// Light falling off across the page: paper from 250 down to 90, ink 80
// grey levels below its paper. The ink at the bright side is lighter than
// the paper at the dark side, so no one threshold reads the page.
TEST(Sauvola, ReadsAPageUnderUnevenLightWhereOtsuCannot)
{
    const Bitmap ink = strokes_page(kWidth * 2, kHeight);
    Greymap grey(ink.width, ink.height);
    for (uint32_t y = 0; y < grey.height; ++y)
        for (uint32_t x = 0; x < grey.width; ++x) {
            const uint32_t paper = 250 - 160 * x / (grey.width - 1);
            grey.row(y)[x] = static_cast<uint8_t>(ink.ink(x, y) ? paper - 80 : paper);
        }
    const uint64_t pixels = uint64_t{grey.width} * grey.height;
    const Bitmap global = threshold_grey(grey, otsu_threshold(grey));
    EXPECT_GT(differing(global, ink), pixels / 10);
    const Bitmap local = sauvola_binarize(grey, 61, kSauvolaK);
    EXPECT_LT(differing(local, ink), pixels / 1000);
    EXPECT_GT(ink_count(local), ink_count(ink) * 99 / 100);
}

// Wide white margins and a block of text: the paper far from the text,
// grain and all, stays white whatever the window, and so does the shaded
// paper of a flat page (s = 0 puts T at m (1 - k), below the paper).
TEST(Sauvola, PaperStaysWhite)
{
    Bitmap ink(kWidth, kHeight);
    for (uint32_t y = 130; y < 170; ++y)
        for (uint32_t x = 150; x < 250; ++x)
            if ((x / 3 + y / 8) % 3 == 0) ink.set_ink(x, y);
    for (const uint8_t paper : {255, 200, 120}) {
        SCOPED_TRACE(int{paper});
        const Greymap grey = grey_page(ink, 20, paper, 4);
        for (const uint32_t window : {15u, 51u, kSauvolaWindow}) {
            const Bitmap page = sauvola_binarize(grey, window, kSauvolaK);
            for (uint32_t y = 0; y < kHeight; ++y)
                for (uint32_t x = 0; x < kWidth; ++x)
                    if (!ink.ink(x, y)) {
                        ASSERT_FALSE(page.ink(x, y)) << x << "," << y << " window " << window;
                    }
            EXPECT_EQ(ink_count(page), ink_count(ink)) << window;
        }
    }
}

}  // namespace
