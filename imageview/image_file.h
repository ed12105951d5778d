// The image file and the viewer's window on it: the 64-byte header, the line
// records, the fixed row buffer and the one open image.
//
// Usage: image_load() asks for a name and fills RowBuffer from the image's
// first row; image_refill() gives up the rows above top_row and reads as
// many further rows behind the kept ones. Rows are read raw, or as line
// records decoded by the line codec service whenever that service is
// resident at the time of the read. Nothing here prints; every routine
// returns success or failure.
#pragma once

#include <bit>
#include <cstdint>

#include "console/console.h"
#include "platform/dos_files.h"

static_assert(std::endian::native == std::endian::little,
              "file words are read straight into the header and record prefix");

constexpr uint32_t kRowBufferBytes = 40960;
constexpr uint16_t kRecordDataRoom = 2010;
constexpr uint32_t kImageHeaderBytes = 64;
constexpr uint32_t kRecordPrefixBytes = 4;
constexpr uint8_t kAtEnd = 0xFF;

// First 64 bytes of an image file; little-endian words.
struct ImageHeader {
    uint16_t info0;
    uint16_t info1;
    uint16_t line_start;
    uint16_t first_line;
    uint16_t row_bytes;   // bytes per row, raw or decoded
    uint16_t row_count;   // rows in the image: bounds scrolling down
    uint8_t reserved[52];
};
static_assert(sizeof(ImageHeader) == kImageHeaderBytes);

// One row as stored: a 4-byte prefix, then `length` coded bytes. The
// RecordBuffer has this layout so a record goes to and from the file whole.
struct LineRecord {
    uint16_t length;      // coded bytes after the prefix; 0 ends the row data
    uint16_t line_info;   // the capture's word for the line; readers ignore it
    uint8_t data[kRecordDataRoom];
};
static_assert(sizeof(LineRecord) == kRecordPrefixBytes + kRecordDataRoom);

// The one open image, its buffers and its place in the image. A test resets
// it with `image_state = ImageState{}`.
struct ImageState {
    char file_name[kFileNameLength + 1] = {};
    uint16_t handle = kNoHandle;
    ImageHeader header = {};
    uint16_t capacity = 0;      // whole rows RowBuffer holds
    uint16_t rows_held = 0;     // rows in RowBuffer from its first row
    uint16_t rows_dropped = 0;  // image rows before RowBuffer's first row
    uint16_t top_row = 0;       // RowBuffer row at the top of the screen
    uint16_t left_byte = 0;     // byte column at the left edge of the screen
    uint8_t at_end = 0;         // kAtEnd: the last read came short

    uint8_t reverse_table[256] = {};  // bit order of a byte reversed
    LineRecord record_buffer = {};    // RecordBuffer
    // RowBuffer: rows of row_bytes back to back. Rows at and after rows_held
    // are zero after every read.
    uint8_t row_buffer[kRowBufferBytes] = {};
};

extern ImageState image_state;

// Start of RowBuffer row `row`; only rows below `capacity` lie inside it.
inline uint8_t* image_row(uint16_t row)
{
    return image_state.row_buffer + uint32_t{row} * image_state.header.row_bytes;
}

// True when the line codec service is resident (vector 7Fh set). Asked
// anew before every read.
bool codec_resident();

// Fills reverse_table: entry v is v with bits 0-7 in the other order.
void fill_reverse_table();

// Reads the file name with the prompt "\r\n\nIMAGE FILENAME: ", then
// image_open_file(). On success top_row, left_byte and rows_dropped are 0.
bool image_load();

// The load after the name is known: closes any image still open, opens
// `file_name`, reads the header and fills RowBuffer from the first row.
// 1. A header whose row_bytes is 0 or above 40960 has no room for a row
//    in RowBuffer and fails the load.
// 2. A failed load closes the file it opened; `handle` is then kNoHandle.
bool image_open_file();

// Keeps the rows from top_row on at the front of RowBuffer and reads as many
// new rows behind them as were given up. Callers call it while at_end is 0
// and top_row is at least 1; left_byte is left as it was.
bool image_refill();

// Reads up to `wanted` rows into RowBuffer from row `first` on: raw rows, or
// line records when the codec is resident. *obtained: rows read (0 to
// wanted). A request reaching past the capacity is cut at the capacity; a
// request for no rows reads nothing.
bool read_rows(uint16_t first, uint16_t wanted, uint16_t* obtained);

// The reading of line records; same arguments and results as read_rows.
// 1. The data ends at a zero-length record, or at the end of the file.
// 2. An end of file before a whole prefix, with no row read in this call,
//    fails, except that a later read of an image (a refill) meeting the end
//    exactly at a record boundary obtains no row and succeeds: captured files
//    have no closing record.
// 3. A record longer than RecordBuffer's room, a short record, or a line
//    that does not decode to exactly row_bytes bytes fails the whole call.
bool read_records(uint16_t first, uint16_t wanted, uint16_t* obtained);
