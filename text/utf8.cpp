// UTF-8 encoding and strict decoding.
#include "text/utf8.h"

// The payload is cut into groups of six bits from the low end, and the lead byte takes what
// remains. U+00E9 falls in the two-byte range: 0xE9 >> 6 is 3, giving 0xC3, and its low six bits
// 0x29 give 0xA9.
size_t utf8_encode(char32_t character, char* out)
{
    if (character < 0x80) {
        out[0] = static_cast<char>(character);
        return 1;
    }
    if (character < 0x800) {
        out[0] = static_cast<char>(0xC0 | (character >> 6));
        out[1] = static_cast<char>(0x80 | (character & 0x3F));
        return 2;
    }
    if (character < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (character >> 12));
        out[1] = static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (character & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (character >> 18));
    out[1] = static_cast<char>(0x80 | ((character >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (character & 0x3F));
    return 4;
}

void append_utf8(std::string* out, char32_t c)
{
    // Four bytes is the longest sequence utf8_encode writes, and append takes the returned count
    // because the buffer has no terminator.
    char bytes[4];
    out->append(bytes, utf8_encode(c, bytes));
}

std::string to_utf8(const std::u32string& text)
{
    std::string out;
    for (char32_t c : text) append_utf8(&out, c);
    return out;
}

// On failure, out keeps the characters decoded before the bad sequence, and the offset in the
// error is that of the sequence's lead byte.
bool from_utf8(const std::string& text, std::u32string* out, std::string* error)
{
    out->clear();
    size_t i = 0;
    while (i < text.size()) {
        const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
        const unsigned char lead = byte(i);
        size_t extra = 0;
        char32_t c = 0, least = 0;
        if (lead < 0x80) {
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, c = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, c = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, c = lead & 0x07, least = 0x10000;
        } else {
            *error = "not UTF-8 at byte " + std::to_string(i);
            return false;
        }
        for (size_t k = 1; k <= extra; ++k) {
            // The length test comes first so that a sequence cut short by the end of the text is
            // refused without reading past it.
            if (i + k >= text.size() || (byte(i + k) & 0xC0) != 0x80) {
                *error = "not UTF-8 at byte " + std::to_string(i);
                return false;
            }
            c = (c << 6) | (byte(i + k) & 0x3F);
        }
        // The bytes C0 80 decode to 0, below the least value 0x80 for two bytes, so this overlong
        // form is refused.
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            *error = "not UTF-8 at byte " + std::to_string(i);
            return false;
        }
        out->push_back(c);
        i += extra + 1;
    }
    return true;
}
