// The font a report is made on, loaded as the evaluator loads it: at most
// the first 16528 bytes of the file into FontBuffer, validated by OCR0, and
// every record's limits set to those of an evaluation (hi_error_abort 99,
// lo_error_abort 0), so the report's numbers are the evaluations' numbers.
#pragma once

#include <string>

// Reads and validates the font in `path` (read_font_file, shared with the
// other tools); the engine then holds it.
//   error: one line saying why (cannot open or read, not a valid font).
bool load_report_font(const std::string& path, std::string* error);
