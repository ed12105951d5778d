// A file read as TIFF through libtiff, as the tools call it (from memory),
// bi-level through a threshold and kept grey. The checks are those of
// format_checks.h.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/format_checks.h"
#include "tools/imageio/tiff_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    check_format_readings(
        [&](Bitmap* page, uint8_t threshold, std::string* error) {
            return read_tiff_bytes(data, size, page, threshold, error);
        },
        [&](PageImage* image, std::string* error) { return read_tiff_bytes_image(data, size, image, error); });
    return 0;
}
