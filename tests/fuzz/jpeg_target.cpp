// A file read as JPEG through libjpeg, bi-level through a threshold and kept grey.
// The checks are those of format_checks.h.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/format_checks.h"
#include "tools/imageio/jpeg_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    check_stream_format(data, size, read_jpeg, read_jpeg_image);
    return 0;
}
