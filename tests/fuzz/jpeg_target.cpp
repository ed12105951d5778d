// A file read as JPEG through libjpeg, bi-level through a threshold and kept grey.
//
// Checks: a page read is well formed (page_checks.h); where both readings
// take the file, the grey through the same threshold is the bi-level page;
// a file that is refused is refused with a message.
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/page_checks.h"
#include "tools/imageio/jpeg_io.h"
#include "tools/imageio/page_image.h"

namespace {

constexpr uint8_t kThreshold = 128;

void check_jpeg(const uint8_t* data, size_t size)
{
    Bitmap page;
    std::string error;
    bool read = false;
    {
        InputStream in(data, size);
        FUZZ_CHECK(in.get() != nullptr);
        read = read_jpeg(in.get(), &page, kThreshold, &error);
    }
    FUZZ_CHECK(read || !error.empty());
    if (read) FUZZ_CHECK(page_well_formed(page));

    PageImage image;
    std::string image_error;
    bool read_image = false;
    {
        InputStream in(data, size);
        FUZZ_CHECK(in.get() != nullptr);
        read_image = read_jpeg_image(in.get(), &image, &image_error);
    }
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
    check_jpeg(data, size);
    return 0;
}
