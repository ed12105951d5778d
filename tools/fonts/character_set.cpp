/*
 * Parses the text form of a character set into codes with their display characters. The longer
 * parse_character_set walks the text item by item, has parse_code read the codes and marks them in
 * two arrays indexed by code, which catch duplicates and put the result in order. A refusal at any
 * point fills the error text and returns false. The overload for codes alone runs the longer one
 * and drops the display characters.
 */
#include "tools/fonts/character_set.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "text/cp437.h"

namespace {

constexpr unsigned kFirstCode = 1;
constexpr unsigned kLastCode = 253;

std::string trimmed(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

// A decimal or 0x-prefixed hexadecimal code from 1 to 253.
bool parse_code(const std::string& raw, unsigned* code, std::string* error)
{
    const std::string text = trimmed(raw);
    unsigned base = 10;
    size_t at = 0;
    // More than two characters are asked for, so a bare 0x stays decimal and is refused at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        at = 2;
    }
    if (at == text.size()) {
        *error = "'" + text + "' is not a code";
        return false;
    }
    unsigned value = 0;
    for (; at < text.size(); ++at) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        unsigned digit;
        if (std::isdigit(c)) {
            digit = c - '0';
        } else if (base == 16 && std::isxdigit(c)) {
            digit = static_cast<unsigned>(std::tolower(c) - 'a' + 10);
        } else {
            *error = "'" + text + "' is not a code";
            return false;
        }
        // value is at most 255 before this step, so it cannot overflow: 300 goes through 3 and 30
        // to 300 and stops.
        value = value * base + digit;
        if (value > 255) break;  // stays out of range, however long
    }
    if (value < kFirstCode || value > kLastCode) {
        *error = "code " + text + " is outside 1-253";
        return false;
    }
    *code = value;
    return true;
}

}  // namespace

uint8_t display_char_for(uint8_t code)
{
    return code <= 32 ? static_cast<uint8_t>(code + 64) : 0;
}

char32_t drawn_character(uint8_t code, uint8_t display_char)
{
    const uint8_t shown = code > 32 ? code : display_char;
    return cp437_to_unicode(shown);
}

bool parse_character_set(const std::string& text, std::vector<CharacterEntry>* entries,
                         std::string* error)
{
    if (trimmed(text).empty()) {
        *error = "empty character set";
        return false;
    }
    std::array<bool, 256> named{};
    std::array<uint8_t, 256> display{};
    size_t start = 0;
    // The end itself is a valid start: after "65," the scan begins once more at position 3 and
    // finds an empty item, which is refused. Without a trailing comma start ends at size + 1 and
    // the loop stops.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const std::string item = text.substr(start, comma - start);
        start = comma + 1;
        if (trimmed(item).empty()) {
            *error = "empty item in character set '" + text + "'";
            return false;
        }
        unsigned first = 0;
        unsigned last = 0;
        int given_display = -1;
        const size_t colon = item.find(':');
        const size_t dash = item.find('-');
        // The colon is tested before the dash, so 30:- gives code 30 the display character - and
        // is not read as a range.
        if (colon != std::string::npos) {
            const std::string shown = trimmed(item.substr(colon + 1));
            if (!parse_code(item.substr(0, colon), &first, error)) return false;
            last = first;
            if (first > 32) {
                *error = "code " + std::to_string(first) +
                         " shows itself; only codes of 32 and below take a display character";
                return false;
            }
            // A byte of 128 or more fails either way: it is negative where char is signed and
            // above 126 where it is not.
            if (shown.size() != 1 || shown[0] < 33 || shown[0] > 126) {
                *error = "display character of code " + std::to_string(first) +
                         " must be one printable ASCII character, not '" + shown + "'";
                return false;
            }
            given_display = static_cast<unsigned char>(shown[0]);
        } else if (dash != std::string::npos) {
            if (!parse_code(item.substr(0, dash), &first, error)) return false;
            if (!parse_code(item.substr(dash + 1), &last, error)) return false;
            if (last < first) {
                *error = "range " + trimmed(item) + " runs backwards";
                return false;
            }
        } else {
            if (!parse_code(item, &first, error)) return false;
            last = first;
        }
        for (unsigned code = first; code <= last; ++code) {
            // Overlaps count as duplicates too: 48-57,50 is refused at 50.
            if (named[code]) {
                *error = "code " + std::to_string(code) + " is named twice";
                return false;
            }
            named[code] = true;
            display[code] = given_display >= 0 ? static_cast<uint8_t>(given_display)
                                               : display_char_for(static_cast<uint8_t>(code));
        }
    }
    // entries is first touched here, so a refused text leaves it as it was. Walking by code sorts
    // the output: 66,65 gives 65, then 66.
    entries->clear();
    for (unsigned code = kFirstCode; code <= kLastCode; ++code) {
        if (named[code]) entries->push_back({static_cast<uint8_t>(code), display[code]});
    }
    return true;
}

bool parse_character_set(const std::string& text, std::vector<uint8_t>* codes, std::string* error)
{
    std::vector<CharacterEntry> entries;
    if (!parse_character_set(text, &entries, error)) return false;
    codes->clear();
    for (const CharacterEntry& entry : entries) codes->push_back(entry.code);
    return true;
}
