// A character set as fontbuild's -c takes it.
//
// Checks: a set accepted holds codes 1 to 253 in ascending order, each once,
// each display character printable ASCII or none (and none above 32
// unless named); the set written back item by item parses to itself; the
// codes-only reading agrees; a refused set says why.
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tools/fonts/character_set.h"

namespace {

std::string written(const std::vector<CharacterEntry>& entries)
{
    std::string text;
    for (const CharacterEntry& e : entries) {
        if (!text.empty()) text += ',';
        text += std::to_string(e.code);
        if (e.code <= 32 && e.display_char != display_char_for(e.code)) {
            text += ':';
            text += static_cast<char>(e.display_char);
        }
    }
    return text;
}

void check_set(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<CharacterEntry> entries;
    std::string error;
    const bool parsed = parse_character_set(text, &entries, &error);
    std::vector<uint8_t> codes;
    std::string codes_error;
    FUZZ_CHECK(parse_character_set(text, &codes, &codes_error) == parsed);
    if (!parsed) {
        FUZZ_CHECK(!error.empty() && error == codes_error);
        return;
    }
    FUZZ_CHECK(!entries.empty() && entries.size() == codes.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const CharacterEntry& e = entries[i];
        FUZZ_CHECK(e.code >= 1 && e.code <= 253 && codes[i] == e.code);
        if (i > 0) FUZZ_CHECK(entries[i - 1].code < e.code);
        if (e.code > 32) FUZZ_CHECK(e.display_char == 0);
        else FUZZ_CHECK(e.display_char > 32 && e.display_char < 127);
    }
    std::vector<CharacterEntry> again;
    FUZZ_CHECK(parse_character_set(written(entries), &again, &error));
    FUZZ_CHECK(again.size() == entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        FUZZ_CHECK(again[i].code == entries[i].code && again[i].display_char == entries[i].display_char);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    check_set(data, size);
    return 0;
}
