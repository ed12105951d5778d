// TIFF in and out through libtiff.
//
// Reading takes the first image of a file in any compression libtiff reads
// (fax codings, LZW, Deflate, PackBits, JPEG, ...). One-bit strips are read
// as they are (photometric tells which value is ink); every other kind goes
// through libtiff's RGBA reading, laid over white and weighed to grey, which
// the bi-level reading puts through the threshold (ink where the grey lies
// below it); one-bit tiles stay bi-level. libtiff's own
// messages become the error text; nothing is printed.
//
// Writing gives one bi-level image, ink as 1 (min-is-white), most
// significant bit first, either uncompressed or in compression 2 (one
// Modified Huffman line at a time, as the viewer's line records).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/imageio/bitmap.h"
#include "tools/imageio/page_image.h"

// Reads the TIFF held in `size` bytes at `data`.
bool read_tiff_bytes(const uint8_t* data, size_t size, Bitmap* page, uint8_t threshold,
                     std::string* error);

// The same, keeping every kind but one-bit as grey (at most
// kMostColourPixels pixels).
bool read_tiff_bytes_image(const uint8_t* data, size_t size, PageImage* page, std::string* error);

// Reads the TIFF file `path`.
bool read_tiff(const std::string& path, Bitmap* page, uint8_t threshold, std::string* error);

// Writes `page` as TIFF to `out` (built whole in memory first, so `out` may
// be a pipe). `compress`: compression 2; otherwise none.
bool write_tiff(const Bitmap& page, FILE* out, bool compress, std::string* error);

// Writes `page` as the TIFF file `path`, whole or not at all (OutputFile).
bool write_tiff(const Bitmap& page, const std::string& path, bool compress, std::string* error);
