// The viewing dialogue: load an image, optionally find the top of its ink,
// ask the two scroll steps and show an 80 x 25 window of the image as "X"
// (ink) and "." that the arrow keys move over the image.
#pragma once

#include <cstdint>

constexpr int kScreenRows = 25;
constexpr int kScreenBytes = 10;  // byte columns on a screen row: 80 pixels
constexpr int kScreenCharacters = 1999;  // the last position is never written

// The scroll steps; they live as long as the program and survive a new image.
// A test resets them with `view_steps = ViewSteps{}`.
struct ViewSteps {
    uint16_t x_step = 3;     // bytes moved by Left and Right
    uint16_t y_step = 36;    // rows moved by Up and Down
    uint8_t alt_x_step = 1;  // the pair Home brings in
    uint8_t alt_y_step = 1;
};

extern ViewSteps view_steps;

// Draws the window at top_row and left_byte: "\e[H", then 1999 characters
// with no line breaks, one at a time. Bytes past row_bytes show as blanks,
// rows past RowBuffer's capacity as empty rows.
void show_screen();

// Exchanges the steps in force with the alternate pair.
void swap_steps();

enum class LocateResult { found, data_ended, refill_failed };

// Searches from top_row and left_byte for the first byte with ink and
// leaves top_row and left_byte on it. The last 25 rows of the data are never
// examined; a refill is made whenever the search reaches them while the file
// has more rows.
LocateResult locate_top();

// The scroll steps of the viewing keys. Each checks its bound first; an
// Up arrow reaching past the rows held refills RowBuffer when the file has
// more rows and the new window fits in RowBuffer.
enum class Move { none, redraw, refill_failed };
Move scroll_left();
Move scroll_right();
Move scroll_up();
Move scroll_down();

// Acts on the extended key `code` by the key table. Home exchanges the
// steps (no redraw); a refused or unknown key does nothing at all.
Move viewing_key(uint8_t code);

enum class ViewEnd { escape, refill_failed };

// Reads viewing keys until Escape or a failed refill, redrawing after every
// accepted move.
ViewEnd view_image();

// The program: runs the dialogue until Control-C at a prompt ends it.
[[noreturn]] void imageview_dialogue();
