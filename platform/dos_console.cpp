#include "platform/dos_console.h"

#include <cstdlib>

#include "platform/console_port.h"

namespace {

struct KeyState {
    bool after_extended;  // the next key is an extended key's code: no echo, no break
    bool break_watched;   // the last read observed the break, so output does too
};
KeyState g_keys{false, true};

[[noreturn]] void console_break()
{
    ConsolePort& port = console_port();
    port.write_screen('^');
    port.write_screen('C');
    port.write_screen('\r');
    port.write_screen('\n');
    port.end_program(130);
    std::abort();  // end_program never returns; the compiler cannot see it through the virtual call
}

int next_key()
{
    ConsolePort& port = console_port();
    port.flush();
    int key = port.read_key();
    if (key == kEndOfInput) port.end_program(0);
    return key;
}

uint8_t read_observing_break()
{
    const int key = next_key();
    const bool second_of_extended = g_keys.after_extended;
    g_keys.after_extended = key == kKeyExtended && !second_of_extended;
    g_keys.break_watched = true;
    if (key == kKeyBreak && !second_of_extended) console_break();
    return static_cast<uint8_t>(key);
}

}  // namespace

void dos_console_reset()
{
    g_keys = KeyState{false, true};
}

uint8_t dos_read_key_echo()
{
    const bool second_of_extended = g_keys.after_extended;
    const uint8_t key = read_observing_break();
    if (key != kKeyExtended && !second_of_extended) console_port().write_screen(key);
    return key;
}

uint8_t dos_read_key()
{
    return read_observing_break();
}

uint8_t dos_read_key_raw()
{
    const int key = next_key();
    g_keys.after_extended = key == kKeyExtended && !g_keys.after_extended;
    // While a program reads without the break (the viewer's keys), a
    // Control-C typed during its output is a key for its next read as well.
    g_keys.break_watched = false;
    return static_cast<uint8_t>(key);
}

void dos_write_char(uint8_t c)
{
    ConsolePort& port = console_port();
    port.write_screen(c);
    if (g_keys.break_watched && port.break_pending()) console_break();
}

void dos_write_string(const char* text)
{
    for (; *text != '$'; ++text) dos_write_char(static_cast<uint8_t>(*text));
}

void dos_print_char(uint8_t c)
{
    console_port().write_printer(c);
}
