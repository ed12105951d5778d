// JPEG in through libjpeg's API (Debian: libjpeg62-turbo-dev).
//
// Every JPEG is a grey page: grey files as they are, YCbCr by its luma
// (the weights of `luminance`), RGB weighed by `luminance`, CMYK and YCCK
// made RGB first (Adobe's files store the inks inverted, others as they
// are). The bi-level reading puts the grey through the threshold (ink where
// the grey lies below it). libjpeg's messages become the error text; nothing
// is printed, and a file that ends early or has damaged data is an error,
// not a page padded with grey.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/imageio/bitmap.h"
#include "tools/imageio/page_image.h"

// Reads a JPEG from `in` into *page through the threshold. False with a
// message on a file that is not JPEG, is damaged or truncated, claims more
// pixels than its data can hold, or is too large.
bool read_jpeg(FILE* in, Bitmap* page, uint8_t threshold, std::string* error);

// The same, kept grey (at most kMostColourPixels pixels).
bool read_jpeg_image(FILE* in, PageImage* page, std::string* error);
