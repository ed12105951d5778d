// Building blocks of sample preparation that other engine parts use on
// reference bitmaps.
#pragma once

#include <cstdint>

// Dilate n rows (frame rows 0 to n-1) by 3 x 3 into area, frame rows -1 to 32
// (area[r + 1] is row r).
void dilate_rows(const uint32_t* rows, uint8_t n, uint32_t* area);

// Fill zone counts from 32 rows and store the ZoneCode in the sample's zone
// words; also gives the words to the caller.
void compute_zone_code(const uint32_t* bitmap, uint16_t* low, uint16_t* high);

// The sample loaded as ocr_load_sample loads it, with BestMatch and the
// search marks left as they are: for a run of measurements, none of which
// changes them, that resets them once with its first ocr_load_sample.
void prepare_sample(const uint8_t* source, uint8_t shift, uint8_t width, uint8_t row_count, uint16_t stride);
