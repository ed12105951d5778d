// The DOS console and printer services, as the programs call them: one key or
// one character per call. They work on the installed ConsolePort.
#pragma once

#include <cstdint>

// Extended keys arrive as 0, then one of these codes.
constexpr uint8_t kKeyExtended = 0;
constexpr uint8_t kKeyHome = 71;
constexpr uint8_t kKeyUp = 72;
constexpr uint8_t kKeyLeft = 75;
constexpr uint8_t kKeyRight = 77;
constexpr uint8_t kKeyDown = 80;
constexpr uint8_t kKeyEnd = 79;
constexpr uint8_t kKeyPageUp = 73;
constexpr uint8_t kKeyPageDown = 81;
constexpr uint8_t kKeyInsert = 82;
constexpr uint8_t kKeyDelete = 83;
constexpr uint8_t kKeyF1 = 59;  // F1 to F10: 59 to 68
constexpr uint8_t kKeyReturn = 13;
constexpr uint8_t kKeyBackspace = 8;
constexpr uint8_t kKeyEscape = 27;
constexpr uint8_t kKeyBreak = 3;

// Read a key and echo it; Control-C ends the program (status 130).
uint8_t dos_read_key_echo();
// Read a key without echo; Control-C ends the program.
uint8_t dos_read_key();
// Read a key without echo and without the break: Control-C is the key 3.
uint8_t dos_read_key_raw();

// One character to the screen. Observes the break while a long text is
// written.
void dos_write_char(uint8_t c);
// A "$"-terminated string to the screen.
void dos_write_string(const char* text);
// One character to the standard printer device.
void dos_print_char(uint8_t c);

// Forget a half-read extended key (a new console was installed).
void dos_console_reset();
