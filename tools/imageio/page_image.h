// A page as read, before it is made bi-level: files that store grey or
// colour give their grey, so the caller can choose the threshold from the
// page itself (binarize.h); bi-level files give their bits as stored.
#pragma once

#include <cstdint>
#include <string>

#include "tools/imageio/bitmap.h"
#include "tools/imageio/greymap.h"
#include "tools/imageio/image_file_io.h"
#include "tools/imageio/page_reader.h"

struct PageImage {
    bool grey_source = false;  // true: `grey` holds the page (PGM/PPM, grey or colour PNG/TIFF, JPEG)
    Bitmap bilevel;            // when !grey_source: the page as stored (PBM, 1-bit PNG/TIFF, image files)
    Greymap grey;
};

// Reads the page in `path` ("-": standard input) as read_page_as does, but
// keeps grey and colour pages grey: the same grey that read_page_as puts
// through its threshold. Grey is held at a byte a pixel, so such a page may
// have at most kMostColourPixels pixels. False with a message naming the
// file on any failure.
bool read_page_image(const std::string& path, ImageRows image_rows, PageImage* page, PageFormat* format,
                     bool* coded, std::string* error);

// Ink where the grey lies below `threshold`: what the readers do to grey.
Bitmap threshold_grey(const Greymap& grey, uint8_t threshold);

// One row of that: `width` grey bytes into (width + 7) / 8 bytes of bits,
// bits past the width 0.
void threshold_grey_row(const uint8_t* grey, uint32_t width, uint8_t threshold, uint8_t* bits);

// The page bi-level: as stored, or its grey through `threshold`.
Bitmap page_bilevel(const PageImage& page, uint8_t threshold);
