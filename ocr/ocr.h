// The OCR engine's interface: font files, validation, samples, measurement,
// recognition and the derivation of features and limits. Every routine
// reports failure as its result and prints nothing; the caller reports.
#pragma once

#include <cstdint>

#include "ocr/engine.h"

// --- Font file (font_file.cpp) ---------------------------------------------
// Prompt "\r\n\nFONT FILENAME: ", read the name, then font_read. The file
// stays open; *handle is kNoHandle when the open failed.
bool font_load(uint16_t* handle);
// Open the named file, clear FontBuffer, read at most 16528 bytes into it.
bool font_read(uint16_t* handle);
// font_read with the name already held, then close; *bytes_read on success.
bool font_reload(uint16_t* bytes_read);
// Prompt for a name, create the file and write the first n bytes of
// FontBuffer. Fails when fewer bytes are stored than asked.
bool font_save(uint16_t n);
// Create the named file and write the first n bytes of FontBuffer, with no
// prompt: what font_save does once it has the name.
bool font_write(const char* name, uint16_t n);
// Byte 0 of the header 0, the mark of slot 0 the end mark, font_save(145).
bool font_new();

// --- Tables (ocr0.cpp) -----------------------------------------------------
// Validate the font in FontBuffer and build the popcount and code tables.
bool OCR0();
// The slot of the first record of a code, or kNoRecord.
uint16_t ocr_find_reference(uint8_t code);

// --- Sample (sample.cpp) ---------------------------------------------------
// Load row_count rows (1-32) of width columns (16-32) from source, dropping
// the low `shift` bits of each 48-bit little-endian row; rows lie `stride`
// bytes apart. Resets BestMatch and clears the search marks of every record.
void ocr_load_sample(const uint8_t* source, uint8_t shift, uint8_t width,
                     uint8_t row_count, uint16_t stride);

// --- Measurement (measure.cpp) ---------------------------------------------
constexpr uint8_t kSampleSide = 0;
constexpr uint8_t kReferenceSide = 0xFF;

// Measure the sample against a reference at all nine positions. On success
// *record is the reference's slot and position_errors holds nine entries.
bool ocr_compare(uint8_t code, uint8_t side, uint16_t* record, bool* all_aborted);
// The same at one position (0-8); the other entries read kNotMeasured.
bool ocr_compare_at(uint8_t code, uint8_t side, uint8_t position, uint16_t* record,
                    bool* all_aborted);
void reset_dilated_reference();

// --- Recognition (recognize.cpp) -------------------------------------------
// The first acceptable reference after start_code (0: from the first record),
// measured at one position on the reference side. *record is the accepted
// record on success, match_record on failure.
bool ocr_recognize(uint8_t start_code, uint8_t skip_tried, uint8_t position,
                   uint16_t* record);

// --- Derivation (derive.cpp) -----------------------------------------------
constexpr uint8_t kAllReferences = 0xFF;
// Extents, zone code and default hi_error_abort from the bitmap.
void ocr_derive_features(uint8_t code);
// accept_limit, lo_error_abort and a raised hi_error_abort from pair errors.
void ocr_derive_limits(uint8_t code);
