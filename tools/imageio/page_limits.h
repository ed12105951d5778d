// The largest page the readers take, so that a header's claim cannot make a
// reader allocate without bound before the data proves it.
#pragma once

#include <cstdint>
#include <string>

constexpr uint32_t kMaxPageSide = 1u << 20;          // pixels across or down
constexpr uint64_t kMaxPageBytes = uint64_t{1} << 29;  // 512 MiB of bi-level rows
// Colour read whole at 4 bytes a pixel, and a page kept grey at a byte a
// pixel, have a lower bound than bi-level pages (128 M pixels, a 600 dpi
// poster).
constexpr uint64_t kMostColourPixels = uint64_t{1} << 27;

// True when a page of width x height can be held; otherwise false with a
// message naming the size.
inline bool page_size_ok(uint64_t width, uint64_t height, std::string* error)
{
    if (width == 0 || height == 0) {
        *error = "empty image (" + std::to_string(width) + " x " + std::to_string(height) + ")";
        return false;
    }
    if (width > kMaxPageSide || height > kMaxPageSide || (width + 7) / 8 * height > kMaxPageBytes) {
        *error = "image too large (" + std::to_string(width) + " x " + std::to_string(height) + ")";
        return false;
    }
    return true;
}

// Ink where a grey value (0 black to 255 white) lies below the threshold.
inline bool grey_is_ink(uint32_t grey, uint8_t threshold)
{
    return grey < threshold;
}

// The grey of a colour: integer luminance weights, 0 to 255 in and out.
inline uint32_t luminance(uint32_t red, uint32_t green, uint32_t blue)
{
    return (red * 299 + green * 587 + blue * 114 + 500) / 1000;
}

// The grey of a colour with alpha (0 transparent to 255 opaque) laid over
// white paper.
inline uint32_t grey_over_white(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha)
{
    return (luminance(red, green, blue) * alpha + 255 * (255 - alpha) + 127) / 255;
}
