// The building blocks of sample preparation in two forms that give the same
// results: the plain form of the engine's definition (popcount table, a row
// at a time), an AVX2 form, 8 rows a register, and for dilation and whole
// bitmaps an AVX-512 form, 16 rows a register.
#pragma once

#include <cstdint>

struct ZoneWords {
    uint16_t low;
    uint16_t high;
};

// 3 x 3 dilation of n rows (frame rows 0 to n - 1) into the 34 rows of area
// (frame rows -1 to 32); only the n rows are read.
void dilate_rows_plain(const uint32_t* rows, uint8_t n, uint32_t* area);
void dilate_rows_avx2(const uint32_t* rows, uint8_t n, uint32_t* area);
void dilate_rows_avx512(const uint32_t* rows, uint8_t n, uint32_t* area);

// Set pixels of the 16 zones of 32 rows (zone 4p + q: byte p of rows 8q to
// 8q + 7), and the zone code they give.
ZoneWords zone_code_table(const uint32_t* bitmap, const uint8_t popcount[256], uint8_t counts[16]);
ZoneWords zone_code_avx2(const uint32_t* bitmap, uint8_t counts[16]);

// What a whole bitmap's preparation gives back: a mask of the rows that
// hold ink (bit r for row r) and the zone code. Returned in registers: read
// back from memory right after its two halves were written apart, the code
// would wait for the writes to reach the cache.
struct PreparedBitmap {
    uint32_t inked;
    ZoneWords words;
};

// A whole 32-row bitmap of 4-byte rows in one pass: copies it to rows,
// dilates it into dilated and counts its zones.
PreparedBitmap prepare_bitmap_avx2(const uint8_t* source, uint32_t rows[32], uint32_t dilated[34], uint8_t counts[16]);
PreparedBitmap prepare_bitmap_avx512(const uint8_t* source, uint32_t rows[32], uint32_t dilated[34], uint8_t counts[16]);
