// One-dimensional Modified Huffman coding of single lines (as TIFF
// compression 2): each line alone, alternating white and black runs starting
// with white; a run is make-up codes then a terminating code; most significant
// bit first; no EOL written; the line padded with 0 bits to a byte boundary.
// Rows: bit 7 of each byte is the leftmost pixel, a set bit is black.
//
// Measured (bench/linecodec/mh_decode_bench, a 1950-row page of 1600-pixel
// text-like rows, ~124 colour changes a row, AMD EPYC VM): decoding ~530 ns a
// row (~1.0 ms the page, ~360 MB/s of decoded row bytes), against ~1.42 us a
// row for libtiff's decoder on the same bytes in the same run; coding ~490 ns
// a row, about 0.93 of the decoding's time in the same run (of_decoder).
#pragma once

#include <cstddef>
#include <cstdint>

// Decode one coded line of `length` bytes into `row`, which has `room` bytes.
// Returns the count of decoded bits (the sum of the runs), saturated at 65535;
// 0 for an invalid line.
//  1. The row is cleared, then the black runs are painted; nothing is written
//     past `room` bytes even when the line is longer, but the count still says
//     how long the line was.
//  2. Decoding ends where the rest of the data is all 0 bits.
//  3. An EOL code is skipped, with any fill of extra 0 bits in front of it.
//  4. Invalid: a bit pattern that is no code of the colour, a run that has
//     make-up codes but no terminating code, a code cut off by the end of data.
uint16_t mh_decode_line(const uint8_t* data, size_t length, uint8_t* row, size_t room);

// Code the first `width` pixels of `row` (ceil(width / 8) bytes; the pixels
// past `width` in the last byte are ignored) into `out`, which has `room`
// bytes. Returns false when the coded line does not fit; otherwise stores the
// coded length in *coded. A row of width 0 codes to no bytes.
bool mh_encode_line(const uint8_t* row, uint32_t width, uint8_t* out, size_t room, size_t* coded);

// The most bytes mh_encode_line can need for a row of `width` pixels, or 0 for
// a width too large to be tabled (kMhWorstWidths and above).
uint32_t mh_worst_line_bytes(uint32_t width);
