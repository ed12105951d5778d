// The skew of a page: the angle at which its text lines run, so that the
// page can be turned level before it is laid out (the layout's lines merge
// once a page leans past about a degree).
//
// Sign: degrees counter-clockwise as the page is seen, x to the right and y
// down: positive when the lines rise to the right (a line's rows fall as its
// columns grow). rotate_bitmap(page, -estimate.degrees) (tools/imageio/
// rotate.h) levels the page; rotate_bitmap(level, d) makes a page whose skew
// is d. netpbm's pnmrotate turns the same way.
//
// The measure: the bottom edges of the text's components (not specks, not
// graphics, at least a third of the typical height, so that dots and dashes
// do not count; a speck of noise stuck under a character passed over) lie
// on the baselines. Projected across trial angles into rows one pixel
// apart, each bottom shared between the two rows it falls between and
// counted only with bottoms of components of about its height (so that the
// row of a raised filler and the baseline beside it never meet), they pile
// up most sharply (the largest sum of squared row counts) at the lines'
// angle: tenths of a degree over the whole range, then hundredths around
// the best, then the top of the parabola through the best three. That
// angle is refined by a least-squares fit of one common slope through the
// bottoms on each baseline found there (each its own offset), taken again
// from the angle it finds until it settles; a fit that strays more than
// 0.05 degrees from the pile-up's angle has mixed rows and is not used.
#pragma once

#include <cstddef>  // bitmap.h uses size_t
#include <cstdint>

#include "tools/imageio/bitmap.h"
#include "tools/ocrpage/components.h"

// The angles searched, either way.
constexpr double kMostSkewDegrees = 15.0;

struct SkewEstimate {
    double degrees = 0;       // the text lines' angle (sign above); 0 when not found
    bool found = false;       // enough text lined up to tell
    int32_t ink_height = 0;   // typical text component height, in pixels
    uint32_t components = 0;  // bottoms measured (text components)
    uint32_t on_baselines = 0;// of those, the ones on the baselines fitted
    uint32_t baselines = 0;   // baselines the fit used
    // How much sharper the bottoms pile up at the angle found than on
    // average over the range: about 1 for scattered marks, well above 2
    // for lines of text.
    double strength = 0;
};

// The skew of `page`. A page without text (blank, noise, a picture alone)
// gives found = false.
SkewEstimate estimate_skew(const Bitmap& page);

// The same, with the components found into *ink, whose vectors are reused
// (a caller that reads many pages keeps one PageInk).
SkewEstimate estimate_skew(const Bitmap& page, PageInk* ink);
