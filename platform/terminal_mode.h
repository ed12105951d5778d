// The terminal's mode while a program runs: raw keys in, no output
// processing, and the saved mode (and a visible cursor) back on every way
// out, signals and fatal errors included.
#pragma once

// Saves the mode of input_fd when it is a terminal and puts it in raw mode:
// no canonical input, no echo, no signals from keys, no flow control, no CR
// or NL translation, no output processing, one byte at a time. Installs the
// handlers that restore it. Safe to call again (the first call counts).
// True when input_fd is a terminal now in raw mode.
bool terminal_mode_enter(int input_fd, int output_fd);

// Back to the saved mode and a visible cursor; nothing when nothing was
// changed. Called at every normal end; idempotent.
void terminal_mode_restore();

// The console hides the cursor while it writes a frame; a restore in the
// meantime shows it again.
void terminal_mode_cursor_hidden(bool hidden);

// True while input_fd is a terminal in raw mode.
bool terminal_mode_raw();
