// What the font in the engine is, as far as the tables a reading keeps of
// it (twins, pieces, look-alikes) depend on it: its records, their count
// and the engine's code lookup. The search marks of the records are left
// out: every recognition sets and clears them.
#pragma once

#include <cstdint>

#include "ocr/font.h"

struct FontPrint {
    bool taken = false;
    uint8_t record_count = 0;
    uint16_t code_table[256] = {};
    ReferenceRecord records[kWholeSlots] = {};
};

// The font in the engine now.
void take_font_print(FontPrint* print);

// Whether the font in the engine is still the one `print` was taken of.
bool font_print_matches(const FontPrint& print);
