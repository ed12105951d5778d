// Pages drawn as text in the tests: one string a row, 'X' ink and '.' paper,
// so the expected pixels stand visibly in the test.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tools/imageio/bitmap.h"

inline Bitmap page_from_text(const std::vector<std::string>& rows)
{
    Bitmap page(rows.empty() ? 0 : static_cast<uint32_t>(rows[0].size()), static_cast<uint32_t>(rows.size()));
    for (uint32_t y = 0; y < page.height; ++y)
        for (uint32_t x = 0; x < page.width; ++x)
            if (rows[y][x] == 'X') page.set_ink(x, y);
    return page;
}

inline std::vector<std::string> text_from_page(const Bitmap& page)
{
    std::vector<std::string> rows(page.height, std::string(page.width, '.'));
    for (uint32_t y = 0; y < page.height; ++y)
        for (uint32_t x = 0; x < page.width; ++x)
            if (page.ink(x, y)) rows[y][x] = 'X';
    return rows;
}

// A memory stream over `bytes` for the FILE readers.
struct MemoryIn {
    explicit MemoryIn(const std::string& bytes) : data(bytes)
    {
        file = data.empty() ? std::fopen("/dev/null", "rb") : fmemopen(data.data(), data.size(), "rb");
    }
    ~MemoryIn() { if (file) std::fclose(file); }
    std::string data;
    FILE* file;
};

// What a writer puts in a stream, as a string.
struct MemoryOut {
    MemoryOut() { file = open_memstream(&buffer, &size); }
    ~MemoryOut() { if (file) std::fclose(file); std::free(buffer); }
    std::string bytes() { std::fflush(file); return std::string(buffer, size); }
    char* buffer = nullptr;
    size_t size = 0;
    FILE* file;
};

// A pseudo-random page with runs of both colours, as scanned text gives.
inline Bitmap noisy_page(uint32_t width, uint32_t height, uint32_t seed)
{
    Bitmap page(width, height);
    uint32_t state = seed * 2654435761u + 1;
    for (uint32_t y = 0; y < height; ++y) {
        bool ink = false;
        for (uint32_t x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            if ((state >> 24) < 40) ink = !ink;
            if (ink) page.set_ink(x, y);
        }
    }
    return page;
}
