// A 3 x 5 pixel font of capitals, digits and "+" for the heat map's
// legend, so the picture explains itself without a font library.
#pragma once

#include <cstdint>

// Rows of the character, top first; bit 2 the left column. A character the
// font lacks is blank.
const uint8_t* legend_glyph(char c);
