// Resampling a character to the font's scale.
#pragma once

#include <cstddef>  // bitmap.h uses size_t
#include <cstdint>

#include "tools/imageio/bitmap.h"

// The image at `factor` times its size (each side at least one pixel when
// the image has any): every new pixel averages the part of the old image
// that it covers, and is ink when at least half of that area is.
Bitmap resample(const Bitmap& image, double factor);

// The same, keeping no more than `limit` new pixels across and down: the
// centre ones (an odd spare pixel on the far side, as a frame centres).
// `cut` tells whether any were left out. Work and room are those of the
// pixels kept, so a long mark of a page read at a large scale costs no more
// than the frame it is read in.
Bitmap resample_centre(const Bitmap& image, double factor, uint32_t limit, bool* cut);

// The scale that brings text `page_height` pixels tall to `font_height`:
// 1 when the two differ by no more than 6 % or 1.5 pixels, since resampling
// a character that is nearly right costs more in detail than it gains.
double scale_for(double page_height, double font_height);
