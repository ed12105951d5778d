// A page's blur measured at its edges, and undone: the sigma a lens blurred
// it by, and the gaps the blur filled opened again.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tools/ocrpage/deblur.h"

namespace {

// Paper with vertical bars of ink: `bar` pixels wide, `gap` pixels apart,
// in groups of two with paper around each group; blurred by `sigma` (0:
// not blurred) across, as each row is the same.
Greymap bars(int bar, int gap, double sigma)
{
    constexpr uint32_t kWidth = 200, kHeight = 40;
    std::vector<double> ink(kWidth, 0.0);
    for (int x0 = 20; x0 + 2 * bar + gap < static_cast<int>(kWidth) - 20; x0 += 2 * bar + gap + 20)
        for (int x = 0; x < 2 * bar + gap; ++x)
            if (x < bar || x >= bar + gap) ink[static_cast<size_t>(x0 + x)] = 1;
    std::vector<double> row(kWidth, 0.0);
    for (int x = 0; x < static_cast<int>(kWidth); ++x) {
        if (sigma <= 0) {
            row[static_cast<size_t>(x)] = ink[static_cast<size_t>(x)];
            continue;
        }
        double sum = 0, total = 0;
        for (int d = -static_cast<int>(4 * sigma); d <= static_cast<int>(4 * sigma); ++d) {
            const int xx = x + d;
            if (xx < 0 || xx >= static_cast<int>(kWidth)) continue;
            const double w = std::exp(-d * d / (2 * sigma * sigma));
            sum += w * ink[static_cast<size_t>(xx)];
            total += w;
        }
        row[static_cast<size_t>(x)] = sum / total;
    }
    Greymap g(kWidth, kHeight);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            g.row(y)[x] = static_cast<uint8_t>(std::lround(255 * (1 - row[x])));
    return g;
}

}  // namespace

// Wide bars reach the ink's grey, and their edges tell the blur within a
// sixth of the true sigma; a crisp page's measures below what is undone.
TEST(Deblur, TheBlurOfWideStrokesIsMeasuredAtTheirEdges)
{
    const struct {
        double sigma;
        double least, most;
    } cases[] = {{0, 0.5, kLeastUndoneBlur - 0.2}, {1.5, 1.25, 1.75}, {2.0, 1.67, 2.33}, {3.0, 2.5, 3.5}};
    for (const auto& c : cases) {
        const double measured = edge_blur(bars(12, 12, c.sigma), 0, 255);
        EXPECT_GE(measured, c.least) << c.sigma;
        EXPECT_LE(measured, c.most) << c.sigma;
    }
    EXPECT_EQ(edge_blur(Greymap(50, 50), 0, 255), 0) << "a blank page has no edge";
}

// Two strokes three pixels wide, a pixel and a half apart, blurred by a
// sigma of 1.5: the gap between them is darker than midway, so every cut
// that keeps the strokes closes it. Undone, the gap is paper again.
TEST(Deblur, UndoingTheBlurOpensTheGapBetweenStrokes)
{
    const Greymap blurred = bars(3, 2, 1.5);
    const uint32_t gap_x = 20 + 3;  // the first gap's left pixel
    ASSERT_LT(blurred.at(gap_x, 10), 128) << "the blur fills the gap";
    Greymap sharp;
    deblur(blurred, 1.5 * kUndoneBlurWidening, &sharp);
    ASSERT_EQ(sharp.width, blurred.width);
    ASSERT_EQ(sharp.height, blurred.height);
    EXPECT_GT(sharp.at(gap_x, 10), 160);
    EXPECT_LT(sharp.at(gap_x - 2, 10), 96) << "the stroke stays ink";
    EXPECT_LT(sharp.at(gap_x + 3, 10), 96) << "the stroke stays ink";
    EXPECT_EQ(sharp.at(5, 10), 255) << "paper stays paper";
}
