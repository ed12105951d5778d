// A page turned about its centre by any angle, as a page scanned askew is
// straightened.
//
// Angles are in degrees, positive counter-clockwise as the page is seen (x to
// the right, y down): a level line of text turned by +d rises to the right at
// d degrees, which is what estimate_skew (tools/ocrpage/skew.h) reports, so
// turning a page by minus its skew levels it. netpbm's pnmrotate turns the
// same way.
//
// The output is as large as the whole turned page needs (the bounding box of
// the turned rectangle), so no corner of the page is lost; the area that
// page does not cover is paper (white, no ink). At 0 degrees the page comes
// back unchanged.
//
// Each output pixel is sampled at its place in the page by bilinear
// interpolation of the four pixels around it; a bi-level page interpolates
// its 0/1 ink and keeps ink where that reaches one half, so strokes stay as
// thick as they were and their edges smooth rather than stepped.
#pragma once

#include <cstddef>  // bitmap.h uses size_t
#include <cstdint>
#include <string>

#include "tools/imageio/bitmap.h"
#include "tools/imageio/greymap.h"

// Where the turned page's pixels are sampled. `page`: each side as odd or
// even as the page side it lies along, so that a small turn samples the
// page's own grid and a turn back restores it. `between`: each side of the
// other parity, so that a small turn samples half a pixel off the grid and
// every bi-level pixel weighs two or four of the page's: the edges of a
// thin stroke come out smooth and whole rather than stepped and broken,
// which is what a page turned level to be read needs.
enum class RotateGrid { page, between };

// The size of `width` x `height` turned by `degrees`.
void rotated_size(uint32_t width, uint32_t height, double degrees, uint64_t* out_width, uint64_t* out_height,
                  RotateGrid grid = RotateGrid::page);

// The page turned by `degrees`. An empty bitmap, with a message in *error
// when error is given, for an empty page, an angle that is not finite, or a
// turned size beyond the page limits (page_limits.h).
Bitmap rotate_bitmap(const Bitmap& page, double degrees, std::string* error = nullptr,
                     RotateGrid grid = RotateGrid::page);
Greymap rotate_grey(const Greymap& page, double degrees, std::string* error = nullptr,
                    RotateGrid grid = RotateGrid::page);
