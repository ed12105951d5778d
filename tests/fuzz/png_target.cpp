// A file read as PNG through libpng, bi-level through a threshold and kept grey.
// The checks are those of format_checks.h.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/format_checks.h"
#include "tools/imageio/png_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    check_stream_format(data, size, read_png, read_png_image);
    return 0;
}
