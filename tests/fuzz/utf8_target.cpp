// Bytes decoded as UTF-8, as textpage reads its text and ocrpage its true
// texts.
//
// Checks: the decoder accepts exactly what a decoder written here from the
// definition (RFC 3629: shortest forms, no surrogates, at most U+10FFFF)
// accepts, and gives the same code points; a text accepted encodes back to
// its bytes; a refusal says where.
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "text/utf8.h"

namespace {

// The well-formed reading of `bytes`, or false.
bool reference_decode(const std::string& bytes, std::u32string* out)
{
    out->clear();
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        int more = 0;
        char32_t c = 0;
        char32_t least = 0;
        if (lead < 0x80) { c = lead; }
        else if (lead >= 0xC2 && lead <= 0xDF) { more = 1; c = lead & 0x1F; least = 0x80; }
        else if (lead >= 0xE0 && lead <= 0xEF) { more = 2; c = lead & 0x0F; least = 0x800; }
        else if (lead >= 0xF0 && lead <= 0xF4) { more = 3; c = lead & 0x07; least = 0x10000; }
        else return false;
        if (more > 0 && i + more >= bytes.size()) return false;
        for (int k = 1; k <= more; ++k) {
            const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            c = c << 6 | (next & 0x3F);
        }
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        out->push_back(c);
        i += 1 + more;
    }
    return true;
}

void check_utf8(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::u32string text;
    std::string error;
    const bool decoded = from_utf8(bytes, &text, &error);
    std::u32string expected;
    FUZZ_CHECK(decoded == reference_decode(bytes, &expected));
    if (!decoded) {
        FUZZ_CHECK(!error.empty());
        return;
    }
    FUZZ_CHECK(text == expected);
    FUZZ_CHECK(to_utf8(text) == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    check_utf8(data, size);
    return 0;
}
