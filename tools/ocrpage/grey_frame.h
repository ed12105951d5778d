// Small print framed from the grey page rather than from its cut.
//
// A character a dozen pixels tall, enlarged to the font's size from its
// bi-level cut, keeps every rounding of the cut: a stroke whose edge fell a
// little under the threshold is a whole pixel thinner or fatter, and
// enlarged that pixel becomes a third of a stroke (an "m" whose gaps close
// reads as an "a"). The grey still holds where each edge lies within its
// pixel: interpolated to the frame's size and cut midway between the
// character's ink and its paper, the strokes keep their width.
//
// A face whose strokes are thinner than a pixel at the page's size (a
// Courier-like face at 150 dpi) has no pixel of a stroke as dark as the
// ink: cut midway, its strokes fall apart. Such a page is cut higher, each
// character as high as keeps as many pixels ink as its grey holds ink.
#pragma once

#include <cstddef>  // bitmap.h uses size_t
#include <cstdint>

#include "tools/imageio/bitmap.h"
#include "tools/imageio/greymap.h"
#include "tools/ocrpage/components.h"

// The grey a page was cut from and how its small print is cut.
struct GreyFraming {
    const Greymap* grey = nullptr;  // null: the page is framed from its cut
    bool thin_strokes = false;      // each character cut to keep its ink
};

// Print enlarged less than this is framed from the cut: the cut's
// roundings grow with the enlargement, and below it a pixel's stays a
// pixel, while lines of a page read a little apart in scale would be
// framed two ways.
constexpr double kLeastGreyScale = 1.08;

// Characters enlarged more than this a side are framed from the cut.
constexpr uint32_t kMostGreySide = 96;

// The ink of a character enlarged from the grey, against the grey's.
struct GreyInk {
    double midway = 0;  // enlarged pixels darker than midway between ink and paper
    double held = 0;    // the ink the grey holds, in enlarged pixels
};

// A character's grey around its ink `mask` (box-sized, its box on the
// grey), enlarged `factor` times (more than 1) and cut midway between the
// darkest grey of its ink and the brightest around it, or with
// `thin_strokes` as said above. Only the grey within a pixel of the mask
// counts (the rest is taken for paper), so a neighbour's ink never joins it.
// The result is cropped to its ink; *below_offset is where its bottom edge
// lies against the enlarged box's bottom edge, in enlarged rows (negative:
// above it). An empty bitmap when the character is too large to enlarge
// here or holds no ink. *ink, when given, tells how much ink it holds.
Bitmap enlarged_from_grey(const Greymap& grey, const Box& box, const Bitmap& mask, double factor, bool thin_strokes,
                          double* below_offset, GreyInk* ink = nullptr);

// Whether a page's characters, enlarged midway, keep less than
// kThinStrokesShare of the ink their grey holds, all together.
constexpr double kThinStrokesShare = 0.93;
bool thin_strokes(const GreyInk& page);
