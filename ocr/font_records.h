// The records of the font in memory by code, as the evaluations and the
// tools that report on fonts walk them: the first record of a code, the
// character a report shows for it, and the evaluations' error limits.
#pragma once

#include <cstdint>

#include "ocr/font.h"

// The first record of a code in file order, walking FontBuffer; nullptr
// when the end mark comes first.
ReferenceRecord* find_record_by_code(uint8_t code);

// The character a report shows for a code: the code itself above 32, else
// the display_char of its record.
uint8_t display_char_of(uint8_t code);

// hi_error_abort 99 and lo_error_abort 0 in every record of the font in
// memory; the file is not touched.
void reset_error_limits();
