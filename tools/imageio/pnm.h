// The netpbm family in and out, without a library: PBM (P1 plain, P4 binary),
// PGM (P2, P5) and PPM (P3, P6), maxval up to 65535.
//
// Reading gives PBM pixels as they are (1 = ink) and grey and colour as grey
// (scaled to 0-255; colour weighed to grey), which the bi-level reading puts
// through a threshold (ink where the grey lies below it). Only the first image of a file
// is read. Writing gives PBM, or PGM/PPM of black and white (maxval 255).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/imageio/bitmap.h"
#include "tools/imageio/page_image.h"

// Reads one image from `in` into *page. False with a message on a bad magic
// number, a bad or too large size, a maxval outside 1-65535, a sample above
// maxval, a short raster, or a read error.
bool read_pnm(FILE* in, Bitmap* page, uint8_t threshold, std::string* error);

// The same, keeping PGM and PPM grey (at most kMostColourPixels pixels).
bool read_pnm_image(FILE* in, PageImage* page, std::string* error);

enum class PnmKind { plain_pbm, pbm, pgm, ppm };

// Writes `page` as the chosen kind (P1, P4, P5 or P6). False with a message
// on a write error; the caller owns `out` and its commit.
bool write_pnm(const Bitmap& page, PnmKind kind, FILE* out, std::string* error);

// P4, the usual PBM.
bool write_pbm(const Bitmap& page, FILE* out, std::string* error);
