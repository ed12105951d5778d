// A file read as TIFF through libtiff, as the tools call it (from memory),
// bi-level through a threshold and kept grey. The checks are those of
// format_checks.h.
//
// A file whose first directory claims more than kMostColourClaim pixels for
// the colour reading is left unread: that reading decodes into a raster of
// up to 4 M pixels whatever the data bears out, and filling it would cost
// each such input thousands of times a small page's reading. Bi-level
// strips (rows allocated as they are read) are read whatever their claim;
// fuzz_page reads large colour claims through the sniffing reader.
#include <tiffio.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "tests/fuzz/format_checks.h"
#include "tools/imageio/tiff_io.h"

namespace {

constexpr uint64_t kMostColourClaim = uint64_t{1} << 16;

// The file's bytes as libtiff reads them, with nothing said.
struct Memory {
    const uint8_t* data;
    size_t size;
    uint64_t position = 0;
};

tmsize_t memory_read(thandle_t handle, void* buffer, tmsize_t count)
{
    auto* m = static_cast<Memory*>(handle);
    if (count <= 0 || m->position >= m->size) return 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(count), m->size - m->position));
    std::memcpy(buffer, m->data + m->position, n);
    m->position += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t memory_write(thandle_t, void*, tmsize_t) { return -1; }

toff_t memory_seek(thandle_t handle, toff_t offset, int whence)
{
    auto* m = static_cast<Memory*>(handle);
    const uint64_t base = whence == SEEK_CUR ? m->position : whence == SEEK_END ? m->size : 0;
    m->position = base + offset;
    return m->position;
}

int memory_close(thandle_t) { return 0; }

toff_t memory_size(thandle_t handle) { return static_cast<Memory*>(handle)->size; }

int memory_map(thandle_t, void**, toff_t*) { return 0; }

void memory_unmap(thandle_t, void*, toff_t) {}

int say_nothing(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// A file whose reading in colour (what the tools do with all but bi-level
// strips) claims a raster larger than kMostColourClaim, as libtiff reads
// its first directory.
bool large_colour_claim(const uint8_t* data, size_t size)
{
    Memory memory{data, size};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, say_nothing, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, say_nothing, nullptr);
    TIFF* tiff = TIFFClientOpenExt("TIFF", "rm", &memory, memory_read, memory_write, memory_seek, memory_close,
                                   memory_size, memory_map, memory_unmap, options);
    TIFFOpenOptionsFree(options);
    if (tiff == nullptr) return false;
    uint32_t width = 0, height = 0;
    uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISWHITE;
    bool large = false;
    if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) && TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height)) {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
        const bool bilevel = bits == 1 && samples == 1 &&
                             (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK) &&
                             !TIFFIsTiled(tiff);
        large = !bilevel && uint64_t{width} * height > kMostColourClaim;
    }
    TIFFClose(tiff);
    return large;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (large_colour_claim(data, size)) return 0;
    check_format_readings(
        [&](Bitmap* page, uint8_t threshold, std::string* error) {
            return read_tiff_bytes(data, size, page, threshold, error);
        },
        [&](PageImage* image, std::string* error) { return read_tiff_bytes_image(data, size, image, error); });
    return 0;
}
