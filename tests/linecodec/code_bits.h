// Test helpers: coded lines written as strings of code bits, rows as runs.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

// "1011 10 000111" -> bytes, most significant bit first, padded with 0 bits.
// Spaces only separate the codes for the reader.
inline std::vector<uint8_t> code_bits(std::string_view text) {
    std::vector<uint8_t> out;
    unsigned n = 0;
    for (char c : text) {
        if (c == ' ') continue;
        if (n % 8 == 0) out.push_back(0);
        if (c == '1') out.back() |= uint8_t(0x80 >> (n % 8));
        ++n;
    }
    return out;
}

// A row of alternating runs, white first (bit 7 of a byte the leftmost pixel),
// in ceil(width / 8) bytes.
inline std::vector<uint8_t> row_of_runs(std::initializer_list<uint32_t> runs, uint32_t* width) {
    uint32_t total = 0;
    for (uint32_t r : runs) total += r;
    std::vector<uint8_t> row((total + 7) / 8, 0);
    uint32_t x = 0;
    bool black = false;
    for (uint32_t r : runs) {
        for (uint32_t i = 0; i < r; ++i, ++x)
            if (black) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
        black = !black;
    }
    *width = total;
    return row;
}
