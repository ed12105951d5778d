// The terminal layer's key decoder on any byte stream. The first input byte
// chooses: bit 0 UTF-8 input; bits 1-7, when not all zero, a silence
// (settle) after every that many bytes. The rest is what the terminal sends.
//
// Checks: no byte gives more than four keys (the decoder's promise, so a
// reader that drains after every byte loses none); an extended key is a 0
// and then one code of the table or the unknown key; the end of input
// settles every sequence; a stream of plain printable ASCII comes out as it
// went in.
#include <string>

#include "platform/dos_console.h"
#include "platform/key_decoder.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool known_code(uint8_t code)
{
    return code == kKeyUnknown || code == 3 || (code >= kKeyF1 && code <= kKeyF1 + 9) || code == kKeyHome ||
           code == kKeyUp || code == kKeyPageUp || code == kKeyLeft || code == kKeyRight || code == kKeyEnd ||
           code == kKeyDown || code == kKeyPageDown || code == kKeyInsert || code == kKeyDelete;
}

struct KeyCheck {
    std::string keys;
    bool after_extended = false;
    bool ok = true;
};

void drain(KeyDecoder& decoder, KeyCheck& check)
{
    int taken = 0;
    while (decoder.has_key()) {
        const uint8_t key = decoder.take_key();
        ++taken;
        check.keys.push_back(static_cast<char>(key));
        if (check.after_extended) {
            check.ok = check.ok && known_code(key);
            check.after_extended = false;
        } else if (key == kKeyExtended) {
            check.after_extended = true;
        }
    }
    check.ok = check.ok && taken <= 4;
}

void check_keys(const uint8_t* data, size_t size)
{
    if (size == 0) return;
    const bool utf8 = data[0] & 1;
    const unsigned silence_every = data[0] >> 1;
    KeyDecoder decoder(utf8);
    KeyCheck check;
    bool plain = true;
    for (size_t i = 1; i < size; ++i) {
        decoder.feed(data[i]);
        drain(decoder, check);
        FUZZ_CHECK(check.ok);
        plain = plain && data[i] >= 0x20 && data[i] < 0x7F;
        if (silence_every != 0 && i % silence_every == 0) {
            decoder.settle();
            drain(decoder, check);
            FUZZ_CHECK(check.ok);
        }
    }
    decoder.settle();
    drain(decoder, check);
    FUZZ_CHECK(check.ok);
    FUZZ_CHECK(!decoder.waiting());
    FUZZ_CHECK(!check.after_extended);
    if (plain) FUZZ_CHECK(check.keys == std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    check_keys(data, size);
    return 0;
}
