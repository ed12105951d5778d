// A bi-level page in memory, as the tools pass pages between readers,
// writers and the page reader: rows of `stride` bytes, the leftmost pixel in
// bit 7 of a row's first byte, 1 = ink. Bits past `width` in a row are 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Bitmap {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t stride = 0;  // bytes a row: (width + 7) / 8
    std::vector<uint8_t> bits;

    Bitmap() = default;
    Bitmap(uint32_t w, uint32_t h)
        : width(w), height(h), stride((w + 7) / 8), bits(size_t{stride} * h, 0) {}

    uint8_t* row(uint32_t y) { return bits.data() + size_t{y} * stride; }
    const uint8_t* row(uint32_t y) const { return bits.data() + size_t{y} * stride; }
    // Inlined even where a sanitizer's checks make it look large: the
    // framing of a character asks for every pixel.
    [[gnu::always_inline]] bool ink(uint32_t x, uint32_t y) const { return (row(y)[x >> 3] >> (7 - (x & 7))) & 1; }
    void set_ink(uint32_t x, uint32_t y) { row(y)[x >> 3] |= uint8_t(0x80 >> (x & 7)); }
    // The bits of a row's last byte that lie within the width: readers clear
    // the rest, which the formats leave open.
    uint8_t last_byte_mask() const { return uint8_t(0xFF << (stride * 8 - width)); }
};
