/*
 * Passes text and keys to and from the DOS console calls, one character at a time. Two-digit input
 * takes two steps: read_two_digits collects and checks the keys, then two_digits_value turns an
 * accepted entry into digits and a number.
 */
#include "console/console.h"

#include "platform/dos_console.h"

// Zero lets print_printer through; any other value, as at the start, silences it.
uint8_t printer_off = 0xFF;

void print_screen(const char* text)
{
    for (; *text != 0; ++text) dos_write_char(static_cast<uint8_t>(*text));
}

void print_printer(const char* text)
{
    if (printer_off != 0) return;
    for (; *text != 0; ++text) dos_print_char(static_cast<uint8_t>(*text));
}

void print_both(const char* text)
{
    print_screen(text);
    print_printer(text);
}

void read_filename(const char* prompt, char* name)
{
    print_screen(prompt);
    int length = 0;
    // Ends without Return once kFileNameLength characters are in, so name needs one byte more for
    // the ending zero.
    while (length < kFileNameLength) {
        const uint8_t key = dos_read_key();
        if (key == kKeyReturn) break;
        if (key == kKeyBackspace) {
            if (length == 0) continue;
            --length;
            dos_write_char(key);
            continue;
        }
        if (key <= ' ') continue;
        name[length++] = static_cast<char>(key);
        dos_write_char(key);
    }
    name[length] = 0;
}

namespace {
bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }
}  // namespace

bool read_two_digits(TwoDigits* entry)
{
    entry->first = dos_read_key_echo();
    if (entry->first == kKeyReturn) {
        entry->second = kKeyReturn;
        return true;
    }
    if (!is_digit(entry->first)) return false;
    entry->second = dos_read_key_echo();
    return entry->second == kKeyReturn || is_digit(entry->second);
}

// Return alone gives "00" and 0, '7' then Return "07" and 7, '4' then '2' gives 42. No ending zero
// is written to digits.
uint8_t two_digits_value(TwoDigits entry, char digits[2])
{
    if (entry.first == kKeyReturn) {
        digits[0] = digits[1] = '0';
    } else if (entry.second == kKeyReturn) {
        digits[0] = '0';
        digits[1] = static_cast<char>(entry.first);
    } else {
        digits[0] = static_cast<char>(entry.first);
        digits[1] = static_cast<char>(entry.second);
    }
    return static_cast<uint8_t>((digits[0] - '0') * 10 + (digits[1] - '0'));
}

void format_two_digits(uint8_t value, char digits[2])
{
    // Three digits do not fit: 100 and above become "**".
    if (value > 99) {
        digits[0] = digits[1] = '*';
        return;
    }
    digits[0] = static_cast<char>('0' + value / 10);
    digits[1] = static_cast<char>('0' + value % 10);
}
