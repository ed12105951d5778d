// The terminal's size, for the two programs that draw an 80 x 25 screen: a
// smaller terminal is said in one line before the dialogue, which then goes
// on as it would anywhere.
#pragma once

#include <string>

struct TerminalSize {
    int columns = 0;
    int rows = 0;
};

// The size of the terminal on fd. False when fd is no terminal or the
// terminal does not know its size (0 x 0, as a serial line may say).
bool terminal_size(int fd, TerminalSize* size);

// "PROGRAM: this terminal is C x R; the screen needs 80 x 25" when `size`
// is smaller than 80 x 25 either way; empty otherwise.
std::string small_terminal_notice(const char* program, TerminalSize size);

// The notice on standard error when standard output is a terminal smaller
// than 80 x 25; nothing is written otherwise.
void tell_small_terminal(const char* program);
