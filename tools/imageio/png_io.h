// PNG in and out through libpng.
//
// Reading takes every PNG kind: 1-bit grey as it is (black = ink); any other
// kind is expanded to 8-bit colour with alpha, laid over white and weighed
// to grey, which the bi-level reading puts through the threshold (ink where
// the grey lies below it). Writing gives 1-bit grey (ink black), or 8-bit RGB
// for pictures made by the tools (reports, overlays).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/imageio/bitmap.h"
#include "tools/imageio/page_image.h"

// Reads a PNG from `in` into *page. False with libpng's or our message on a
// file that is not PNG, is damaged or truncated, or is too large.
bool read_png(FILE* in, Bitmap* page, uint8_t threshold, std::string* error);

// The same, keeping every kind but 1-bit grey as grey (at most
// kMostColourPixels pixels).
bool read_png_image(FILE* in, PageImage* page, std::string* error);

// Writes `page` as a 1-bit grey PNG (ink black). False with a message on an
// empty page or a write error.
bool write_png(const Bitmap& page, FILE* out, std::string* error);

// Writes an 8-bit RGB PNG of `width` x `height` pixels from `rgb`: rows of
// width * 3 bytes, top row first, red-green-blue a pixel.
bool write_png_rgb(uint32_t width, uint32_t height, const uint8_t* rgb, FILE* out,
                   std::string* error);
