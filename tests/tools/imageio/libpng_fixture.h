// Test pictures written by libpng itself, the reference the readers are
// checked against.
#pragma once

#include <csetjmp>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "page_text.h"

// A PNG of `rows` (whole rows, packed as the header says): describe(png,
// info) sets the header and whatever goes before the image (PLTE, tRNS,
// filters, the IDAT size). Empty, with a test failure, when libpng fails.
template <typename Describe>
std::string libpng_file(std::vector<std::vector<uint8_t>> rows, Describe describe)
{
    MemoryOut out;
    std::vector<png_bytep> pointers(rows.size());
    for (size_t y = 0; y < rows.size(); ++y) pointers[y] = rows[y].data();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        ADD_FAILURE() << "libpng failed writing the fixture";
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_init_io(png, out.file);
    describe(png, info);
    png_write_info(png, info);
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out.bytes();
}
