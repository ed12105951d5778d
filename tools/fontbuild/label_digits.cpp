/*
 * Draws decimal numbers from a fixed table of digit shapes. The width and the drawing both come
 * from the same decimal text and the same pitch, so a caller can centre a number by its width
 * before drawing it.
 */
#include "tools/fontbuild/label_digits.h"

#include <string>

namespace {

// Five rows a digit, the leftmost pixel in the row's bit 2.
constexpr uint8_t kDigits[10][kDigitHeight] = {
    {0b111, 0b101, 0b101, 0b101, 0b111},  // 0
    {0b010, 0b110, 0b010, 0b010, 0b111},  // 1
    {0b111, 0b001, 0b111, 0b100, 0b111},  // 2
    {0b111, 0b001, 0b011, 0b001, 0b111},  // 3
    {0b101, 0b101, 0b111, 0b001, 0b001},  // 4
    {0b111, 0b100, 0b111, 0b001, 0b111},  // 5
    {0b111, 0b100, 0b111, 0b101, 0b111},  // 6
    {0b111, 0b001, 0b010, 0b010, 0b010},  // 7
    {0b111, 0b101, 0b111, 0b101, 0b111},  // 8
    {0b111, 0b101, 0b111, 0b001, 0b111},  // 9
};

void put(Bitmap* bitmap, int x, int y)
{
    // The sides are compared as signed numbers, since a negative coordinate turned unsigned would
    // become a huge one.
    if (x < 0 || y < 0 || x >= static_cast<int>(bitmap->width) || y >= static_cast<int>(bitmap->height)) return;
    bitmap->set_ink(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
}

}  // namespace

int label_width(unsigned value)
{
    // The last digit has no blank column after it: three digits take 3 * 4 - 1 = 11.
    return static_cast<int>(std::to_string(value).size()) * kDigitPitch - 1;
}

void draw_label(Bitmap* bitmap, int x, int y, unsigned value)
{
    const std::string digits = std::to_string(value);
    for (size_t i = 0; i < digits.size(); ++i) {
        const uint8_t* rows = kDigits[digits[i] - '0'];
        const int left = x + static_cast<int>(i) * kDigitPitch;
        for (int row = 0; row < kDigitHeight; ++row) {
            for (int column = 0; column < kDigitWidth; ++column) {
                // Column 0 reads bit 2, the leftmost pixel.
                if ((rows[row] >> (kDigitWidth - 1 - column)) & 1) put(bitmap, left + column, y + row);
            }
        }
    }
}
