// Console entry and output routines shared by both programs. Texts are
// zero-terminated bytes in the console's character set.
#pragma once

#include <cstdint>

constexpr int kFileNameLength = 35;  // characters; the buffer holds one more

// Zero when printing is on. Set once by the program at its start.
extern uint8_t printer_off;

void print_screen(const char* text);
void print_printer(const char* text);
void print_both(const char* text);

// Shows the prompt and reads a file name of at most 35 characters into the
// 36-byte buffer, zero-terminated, as typed.
void read_filename(const char* prompt, char* name);

// Two keys with echo: Return, a digit and Return, or two digits. False on
// any other key; no further key is read then.
struct TwoDigits {
    uint8_t first;
    uint8_t second;
};
bool read_two_digits(TwoDigits* entry);

// The value 0-99 of an entry, and its two digit characters (tens, units).
uint8_t two_digits_value(TwoDigits entry, char digits[2]);

// Two digit characters of a value; "**" above 99.
void format_two_digits(uint8_t value, char digits[2]);
