// The fonteval dialogue: the printer question, then without end the header,
// the choice and validation of a font, the menu, one evaluation and the
// closing texts. Also the lookups by code that every evaluation uses.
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

// Asks for the threshold of the partial families until the entry is valid;
// clears both listing flags and sends the threshold to the printer.
void enter_error_threshold();

// Runs the program until the console ends it (Control-C, end of input).
[[noreturn]] void fonteval_main();
