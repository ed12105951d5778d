// Reading of a bi-level page in PBM form (binary P4 or plain P1), for the
// simulated scanner. Every byte of the file is untrusted.
#pragma once

#include <cstddef>
#include <cstdint>

// Read the page in the file `path` into `pixels` (room `capacity` bytes):
// rows of ceil(width / 8) bytes, top row first, bit 7 of each byte the leftmost
// pixel, set bits black; the bits past the width in a row's last byte are 0.
// Returns false when the file cannot be opened or read, or is not a PBM
// page: a bad magic number or size, a short raster, a pixel other than 0/1
// in P1, a width above `max_width`, a height above `max_height`, or a page
// larger than `capacity`.
//  1. Comments ('#' to the end of the line) may stand wherever white space
//     may stand in the header (and between P1 pixels).
//  2. Only the first image of a file is read; what follows it is ignored.
//  3. Width and height must be at least 1.
bool pbm_read_page(const char* path, uint8_t* pixels, size_t capacity, uint32_t max_width,
                   uint32_t max_height, uint32_t* width, uint32_t* height);
