// JPEGs made in the tests through libjpeg itself, in memory: grey, colour
// stored as YCbCr or RGB, and CMYK stored as CMYK or YCCK, with or without
// Adobe's marker (which says the inks are stored inverted).
#pragma once

#include <csetjmp>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

struct JpegMaking {
    J_COLOR_SPACE input = JCS_GRAYSCALE;  // the samples' colour: grey, RGB or CMYK
    J_COLOR_SPACE stored = JCS_GRAYSCALE;
    int quality = 95;
    bool progressive = false;
    bool arithmetic = false;
    bool adobe_marker = true;  // CMYK and YCCK only
};

namespace jpeg_fixture {
struct Failure {
    jpeg_error_mgr errors;
    std::jmp_buf jump;
};
[[noreturn]] inline void fail(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<Failure*>(cinfo->err)->jump, 1);
}
inline void quiet(j_common_ptr) {}

inline bool encode(jpeg_compress_struct* c, uint32_t width, uint32_t height, const uint8_t* samples,
                   const JpegMaking& how, unsigned char** buffer, unsigned long* size)
{
    Failure* failure = reinterpret_cast<Failure*>(c->err);
    if (setjmp(failure->jump)) return false;
    jpeg_create_compress(c);
    jpeg_mem_dest(c, buffer, size);
    c->image_width = width;
    c->image_height = height;
    c->input_components = how.input == JCS_GRAYSCALE ? 1 : how.input == JCS_RGB ? 3 : 4;
    c->in_color_space = how.input;
    jpeg_set_defaults(c);
    jpeg_set_colorspace(c, how.stored);
    if (how.stored == JCS_CMYK || how.stored == JCS_YCCK) c->write_Adobe_marker = how.adobe_marker;
    jpeg_set_quality(c, how.quality, TRUE);
    if (how.progressive) jpeg_simple_progression(c);
    c->arith_code = how.arithmetic;
    jpeg_start_compress(c, TRUE);
    const size_t row_bytes = size_t{width} * c->input_components;
    while (c->next_scanline < c->image_height) {
        JSAMPROW row = const_cast<uint8_t*>(samples) + c->next_scanline * row_bytes;
        jpeg_write_scanlines(c, &row, 1);
    }
    jpeg_finish_compress(c);
    return true;
}
}  // namespace jpeg_fixture

// The JPEG of width x height pixels of `samples` (rows top first, 1, 3 or 4
// bytes a pixel as `how.input` says); empty when libjpeg refused.
inline std::string jpeg_of(uint32_t width, uint32_t height, const std::vector<uint8_t>& samples,
                           const JpegMaking& how = {})
{
    jpeg_compress_struct c {};
    jpeg_fixture::Failure failure {};
    c.err = jpeg_std_error(&failure.errors);
    failure.errors.error_exit = jpeg_fixture::fail;
    failure.errors.output_message = jpeg_fixture::quiet;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool made = jpeg_fixture::encode(&c, width, height, samples.data(), how, &buffer, &size);
    jpeg_destroy_compress(&c);
    std::string bytes = made && buffer != nullptr ? std::string(reinterpret_cast<char*>(buffer), size) : "";
    std::free(buffer);
    return bytes;
}

// A smooth picture, one channel, as JPEG keeps it well: waves of 0.05 and
// 0.07 cycles a pixel across the full range.
inline std::vector<uint8_t> smooth_channel(uint32_t width, uint32_t height, double phase = 0)
{
    std::vector<uint8_t> grey(size_t{width} * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            grey[size_t{y} * width + x] =
                static_cast<uint8_t>(128 + 110 * std::sin(x * 0.05 + phase) * std::cos(y * 0.07 + phase));
    return grey;
}

// Channels side by side, a pixel's samples together.
inline std::vector<uint8_t> interleave(const std::vector<std::vector<uint8_t>>& channels)
{
    std::vector<uint8_t> samples(channels[0].size() * channels.size());
    for (size_t i = 0; i < channels[0].size(); ++i)
        for (size_t c = 0; c < channels.size(); ++c) samples[i * channels.size() + c] = channels[c][i];
    return samples;
}
