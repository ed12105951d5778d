// A file read as TIFF through libtiff, as the tools call it (from memory),
// bi-level through a threshold and kept grey.
//
// Checks: a page read is well formed (page_checks.h); where both readings
// take the file, the grey through the same threshold is the bi-level page;
// a file that is refused is refused with a message.
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/page_checks.h"
#include "tools/imageio/page_image.h"
#include "tools/imageio/tiff_io.h"

namespace {

constexpr uint8_t kThreshold = 128;

void check_tiff(const uint8_t* data, size_t size)
{
    Bitmap page;
    std::string error;
    const bool read = read_tiff_bytes(data, size, &page, kThreshold, &error);
    FUZZ_CHECK(read || !error.empty());
    if (read) FUZZ_CHECK(page_well_formed(page));

    PageImage image;
    std::string image_error;
    const bool read_image = read_tiff_bytes_image(data, size, &image, &image_error);
    FUZZ_CHECK(read_image || !image_error.empty());
    if (!read_image) return;
    if (image.grey_source)
        FUZZ_CHECK(grey_well_formed(image.grey));
    else
        FUZZ_CHECK(page_well_formed(image.bilevel));
    FUZZ_CHECK(read);
    FUZZ_CHECK(same_page(page_bilevel(image, kThreshold), page));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    check_tiff(data, size);
    return 0;
}
