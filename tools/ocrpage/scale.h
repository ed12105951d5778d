// Resampling a character to the font's scale.
#pragma once

#include <cstddef>  // bitmap.h uses size_t
#include "tools/imageio/bitmap.h"

// The image at `factor` times its size (each side at least one pixel when
// the image has any): every new pixel averages the part of the old image
// that it covers, and is ink when at least half of that area is.
Bitmap resample(const Bitmap& image, double factor);

// The scale that brings text `page_height` pixels tall to `font_height`:
// 1 when the two differ by no more than 6 % or 1.5 pixels, since resampling
// a character that is nearly right costs more in detail than it gains.
double scale_for(double page_height, double font_height);
