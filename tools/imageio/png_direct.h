// The PNG files scanners and our own writers make, read without libpng:
// one plain grey, bi-level, RGB or RGBA image, 8 bits a channel (or 1-bit
// grey), not interlaced, no transparency chunk, no palette. Their pixel
// data is inflated in one piece by libdeflate and the rows unfiltered here,
// which on a grey 300 dpi page is several times quicker than libpng's row
// by row inflation through zlib.
//
// The direct reading gives exactly what the libpng reading gives, or
// declines: any file outside that kind, or any fault in it (a chunk cut
// short, a checksum that does not match, data that inflates to other than
// the rows' size), is left to libpng, whose verdict on it stands.
#pragma once

#include <cstddef>
#include <cstdint>

class PageSink;

enum class DirectPng { read, declined };

// `data` is the whole file, signature included. Nothing reaches the sink
// unless the result is `read`.
DirectPng read_png_direct(const uint8_t* data, size_t size, PageSink* sink);
