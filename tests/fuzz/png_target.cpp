// A file read as PNG through libpng, bi-level through a threshold and kept grey.
// The checks are those of format_checks.h.
//
// A file whose header claims more than kMostClaimBytes of rows, which its
// data could bear out, is left unread: the reader then holds a bi-level
// page whole from its header, and clearing it would cost each such input
// thousands of times a small page's reading. A claim beyond what the data
// could inflate to is read (and refused at once); fuzz_page reads large
// claims through the sniffing reader.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tests/fuzz/format_checks.h"
#include "tools/imageio/png_io.h"

namespace {

constexpr uint64_t kMostClaimBytes = uint64_t{1} << 16;
// As the reader bounds a claim by the data: deflate packs at most 1032 to
// one, and a little more is let through.
constexpr uint64_t kDeflateMostRatio = 1032;
constexpr uint64_t kDeflateSlack = 4096;

uint32_t big_endian(const uint8_t* p)
{
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The samples a pixel of each colour type has; 0 for none.
uint64_t channels(uint8_t colour)
{
    switch (colour) {
    case 0: case 3: return 1;
    case 4: return 2;
    case 2: return 3;
    case 6: return 4;
    default: return 0;
    }
}

// The claim of the header chunk, which libpng reads first (after the
// 8-byte signature, the chunk's length and type).
bool large_claim(const uint8_t* data, size_t size)
{
    if (size < 26 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
    const uint64_t width = big_endian(data + 16), height = big_endian(data + 20);
    const uint64_t pixel_bits = uint64_t{data[24]} * channels(data[25]);
    const uint64_t bytes = height * (width * pixel_bits / 8);
    return bytes > kMostClaimBytes && bytes <= size * kDeflateMostRatio + kDeflateSlack;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (large_claim(data, size)) return 0;
    check_stream_format(data, size, read_png, read_png_image);
    return 0;
}
