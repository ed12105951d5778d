// The console's character set, CP437, and its Unicode characters: what the
// screen shows for each byte, and which byte a typed character stands for.
#pragma once

#include <cstdint>

// The character shown for a CP437 byte; control bytes give their glyphs
// (0x0C is U+2640), 0 gives U+0000.
char32_t cp437_to_unicode(uint8_t byte);

// The CP437 byte 128 to 255 of a character, or -1 when CP437 has none above
// 127 (plain ASCII and the control glyphs are never typed as such).
int unicode_to_cp437(char32_t character);
