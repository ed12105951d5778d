// The viewer's image file for the tools: reading through the viewer's own
// load and refill routines (so a tool and the viewer can never disagree
// about a file), writing with our line coder.
//
// A file's rows are raw or line records, and nothing in the file says
// which; the viewer follows the line codec's residency. The tools tell the
// two apart by content (`ImageRows::detect`): line records that decode
// cleanly win; otherwise raw rows whose count matches the header. Either
// reading can be asked for outright.
//
// Written files carry the header a capture writes (info0 203, info1 195,
// line_start 12, first_line 97, reserved zero) with row_bytes = the page
// width in bytes and row_count = its rows; coded files end with a
// zero-length record. Rows in the file have bit 0 leftmost (raw) or are
// coded from bit-7-leftmost rows (records), as the viewer reads them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "imageview/image_file.h"
#include "tools/imageio/bitmap.h"

enum class ImageRows { detect, raw, coded };

// The widest rows and most rows an image file can carry.
constexpr uint32_t kMaxRawRowBytes = kRowBufferBytes;  // RowBuffer must hold one row
constexpr uint32_t kMaxCodedRowBytes = 8191;  // a decoded count of 8 x row_bytes fits 16 bits
constexpr uint32_t kMaxImageRows = 65535;     // row_count is 16 bits
constexpr uint32_t kMaxRecordBytes = kRecordDataRoom;  // RecordBuffer's room for one coded line

// The first 64 bytes look like an image file header: row_bytes 1 to 40960.
bool image_header_plausible(const uint8_t* bytes, size_t size);

// Reads the image file `path` into *page (width = row_bytes x 8). `coded`,
// when given, says which reading was used. False with a message on a file
// that cannot be opened, a header without room for a row, damaged records,
// more than 65535 rows, or no rows at all.
bool read_image_file(const std::string& path, ImageRows how, Bitmap* page, std::string* error,
                     bool* coded = nullptr);

// Why `page` cannot be written as an image file (empty when it can).
std::string image_file_limit(const Bitmap& page, bool coded);

// Writes `page` as an image file to `out`: raw rows or line records. False
// with a message when the page is beyond the limits, a row codes to more
// than 2010 bytes, or a write fails.
bool write_image_file(const Bitmap& page, bool coded, FILE* out, std::string* error);
