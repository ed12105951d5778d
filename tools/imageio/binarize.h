// Making a grey page bi-level by the page itself, for readers that cannot
// know the paper and the ink beforehand: a global threshold from the
// page's histogram (Otsu), a local one from each pixel's neighbourhood
// (Sauvola) for uneven light and shaded paper, and the figures a caller
// needs to tell a page of ink from blank paper or noise.
//
// Every result follows the readers' rule: ink where the grey (0 black to
// 255 white) lies below the threshold.
#pragma once

#include <array>
#include <cstdint>

#include "tools/imageio/bitmap.h"
#include "tools/imageio/greymap.h"

// Grey levels that paper and its darkest marks must lie apart before any
// of them is taken for ink: JPEG noise and paper grain stay well inside.
constexpr uint32_t kLeastInkContrast = 32;

// Otsu's separability (between-class variance over total variance, 0 to 1)
// from which the histogram is taken for two classes, ink and paper. A
// single bell of noise gives about 0.64 (2 / pi); ink on paper well above.
constexpr double kLeastInkSeparability = 0.8;

struct GreyStats {
    std::array<uint64_t, 256> histogram{};  // pixels of each grey
    uint64_t pixels = 0;
    uint8_t darkest = 255;  // the darkest grey on the page
    uint8_t paper = 255;    // the grey that 90 % of the pixels are at most: paper on a page of text
    uint8_t otsu = 0;       // otsu_threshold of the histogram
    double separability = 0;  // how well otsu splits the histogram (see kLeastInkSeparability)
    // paper - darkest >= kLeastInkContrast: the page has anything that can
    // be ink at all (a blank page, however noisy in its last bits, has not).
    bool contrast = false;
    // contrast, and the histogram falls into two classes: a page of ink
    // on evenly lit paper. A page under uneven light can fail this and still
    // hold ink; sauvola_binarize reads it.
    bool holds_ink = false;
};

GreyStats grey_stats(const Greymap& grey);

// Otsu's method on the 256-bin histogram: the threshold t (ink where
// grey < t) that maximises the variance between the classes grey < t and
// grey >= t. Where a range of thresholds does equally well (a histogram
// with a gap), its middle, so ink and paper are split halfway. 0 when the
// page has a single grey: nothing is ink.
uint8_t otsu_threshold(const std::array<uint64_t, 256>& histogram);
uint8_t otsu_threshold(const Greymap& grey);

// The separability of Otsu's split of `histogram` (as GreyStats gives it
// for a page): 0 for an empty or single-grey histogram.
double otsu_separability(const std::array<uint64_t, 256>& histogram);

// Sauvola's published values: R, the standard deviation of a page of full
// contrast (half the 8-bit range), and k. Sauvola and Pietikainen used
// k = 0.5; later evaluations found 0.2 to 0.34 keeps thin and pale strokes
// better, and 0.2 is the usual choice.
constexpr double kSauvolaRange = 128;
constexpr double kSauvolaK = 0.2;
// A window for pages whose text height is not known: 2 to 3 text heights of
// body text scanned at 200 to 300 dpi.
constexpr uint32_t kSauvolaWindow = 101;

// Sauvola's local threshold T = m * (1 + k * (s / R - 1)), m and s the mean
// and standard deviation of the grey in a window x window square centred on
// each pixel (an even window is taken one larger; the square is cut at the
// page's edges), R = kSauvolaRange. `window` should span 2 to 3 text
// heights: smaller windows hollow out thick strokes, larger ones follow
// uneven light less closely. `k` (0 to 1) sets how far below the local mean
// ink must lie where the window holds little contrast: larger k keeps less
// of faint marks and noise. A flat region (s = 0) gets T = m (1 - k), below
// its own grey, so blank paper stays white whatever its shade.
//
// Computed with running sums down the columns and across the rows: linear
// in the pixels, whatever the window.
Bitmap sauvola_binarize(const Greymap& grey, uint32_t window = kSauvolaWindow, double k = kSauvolaK);
