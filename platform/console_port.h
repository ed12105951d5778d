// The console device behind the DOS console services: keyboard, screen and
// printer. The programs reach it only through the services of dos_console.h;
// the terminal (terminal_console.h) is the real device, tests put a scripted
// fake (tests/support/fake_console.h) in its place.
#pragma once

#include <cstdint>

// A raw key from the device, already translated to DOS codes: an extended key
// is delivered as 0 and then its code, in two calls.
constexpr int kEndOfInput = -1;  // end of input, read error or hang-up

class ConsolePort {
public:
    virtual ~ConsolePort() = default;

    // Next key, blocking. kEndOfInput when no key will ever come.
    virtual int read_key() = 0;

    // One byte to the screen, in the console's character set (CP437); the
    // device keeps the column and wraps after column 80.
    virtual void write_screen(uint8_t c) = 0;

    // One byte to the printer.
    virtual void write_printer(uint8_t c) = 0;

    // Buffered screen and printer bytes out; called before every key read.
    virtual void flush() = 0;

    // True when a Control-C has been typed while the program was writing;
    // keys typed ahead of it are kept for later reads.
    virtual bool break_pending() = 0;

    // Ends the program with this status: flushes, restores the terminal and
    // exits. The fake throws ProgramEnded instead, so a test can go on.
    [[noreturn]] virtual void end_program(int status) = 0;
};

// The device in use. Until a program installs one, it is the terminal.
ConsolePort& console_port();
void install_console_port(ConsolePort* port);  // nullptr: back to the terminal
