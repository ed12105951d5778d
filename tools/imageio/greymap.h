// A grey page in memory, as scanners and cameras deliver pages before they
// are made bi-level: one byte a pixel, 0 black to 255 white (colour weighed
// to grey, alpha laid over white paper), rows top first, `width` bytes a row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Greymap {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> grey;

    Greymap() = default;
    Greymap(uint32_t w, uint32_t h, uint8_t fill = 255) : width(w), height(h), grey(size_t{w} * h, fill) {}

    uint8_t* row(uint32_t y) { return grey.data() + size_t{y} * width; }
    const uint8_t* row(uint32_t y) const { return grey.data() + size_t{y} * width; }
    uint8_t at(uint32_t x, uint32_t y) const { return grey[size_t{y} * width + x]; }
};
