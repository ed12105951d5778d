// A file read as PBM, PGM or PPM through our own reader, bi-level through a threshold and kept grey.
// The checks are those of format_checks.h.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/format_checks.h"
#include "tools/imageio/pnm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    check_stream_format(data, size, read_pnm, read_pnm_image);
    return 0;
}
