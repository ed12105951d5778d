// Digits for labelling a sheet: a built-in 3 x 5 bitmap font, one blank
// column between digits.
#pragma once

#include <cstdint>

#include "tools/imageio/bitmap.h"

constexpr int kDigitWidth = 3;
constexpr int kDigitHeight = 5;
constexpr int kDigitPitch = kDigitWidth + 1;

// Columns a decimal number takes when drawn.
int label_width(unsigned value);

// Draws a decimal number with its top left corner at (x, y); pixels outside
// the bitmap are left out.
void draw_label(Bitmap* bitmap, int x, int y, unsigned value);
