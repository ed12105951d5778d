// The measuring steps that the evaluations share: loading a record or a
// displaced copy as the sample, keeping the reference-side errors, and
// pairing them with the sample side into a total error.
#pragma once

#include <cstdint>

#include "ocr/font.h"

// The record's bitmap as the sample: 32 rows of 32 pixels, stride 4, no shift.
void load_record_as_sample(const ReferenceRecord& record);

// 32 rows of 6 bytes from `start` bytes after the first data byte of the
// displaced copy (negative: before it), each row shifted right by `shift`.
void load_copy_as_sample(int16_t start, uint8_t shift);

// Measures the current sample against a reference that the font holds. The
// evaluations pass only codes found by find_record_by_code, which finds the
// same first record as the engine's code table, so the call cannot fail.
void measure_against(uint8_t code, uint8_t side);
void measure_against_at(uint8_t code, uint8_t side, uint8_t position);

// The nine errors of the last measurement into saved_errors.
void save_reference_side_errors();

// error becomes the best error, the current candidate the best candidate,
// and its reference-side errors are kept.
void note_best_partial(uint8_t error);

// After a sample-side measurement whose reference-side twin is in
// saved_errors: the smallest sum of the two sides at one position, sums of
// 255 and more left out; 255 when none is left.
uint8_t total_error();
