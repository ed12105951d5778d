// One entry for every page format the tools read, chosen by the file's
// content, not its name: PBM/PGM/PPM ("P1".."P6"), PNG, TIFF (either byte
// order, classic or big), JPEG (a start-of-image marker and the next
// marker's FF), and otherwise the viewer's image file (raw rows or
// line records, told apart by content; at least its 64-byte header).
#pragma once

#include <cstdint>
#include <string>

#include "tools/imageio/bitmap.h"
#include "tools/imageio/image_file_io.h"

enum class PageFormat { unknown, pnm, png, tiff, jpeg, image_file };

// The format the first bytes of a file announce (unknown: too short, or an
// image file header without room for a row).
PageFormat page_format_of(const uint8_t* bytes, size_t size);

// Reads the page in `path` ("-": standard input) into *page. `threshold`
// makes grey and colour bi-level (ink where the grey, 0-255, lies below it).
// False with a message naming the file on any failure.
bool read_page(const std::string& path, Bitmap* page, uint8_t threshold, std::string* error);

// The same, telling what was read and, for image files, which reading to
// use; *format gets the format found.
bool read_page_as(const std::string& path, ImageRows image_rows, Bitmap* page, uint8_t threshold,
                  PageFormat* format, bool* coded, std::string* error);
