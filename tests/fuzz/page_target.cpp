// A file as the tools' page reader meets it: its format sniffed from the
// first bytes, then read by that format's reader, both bi-level and kept
// grey.
//
// Checks: the format read is the format sniffed; a page read is well formed
// (page_checks.h); the grey reading, where it succeeds too, gives through
// the same threshold the very page the bi-level reading gave; a file that
// is refused is refused with a message.
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/page_checks.h"
#include "tools/imageio/page_image.h"
#include "tools/imageio/page_reader.h"

namespace {

constexpr uint8_t kThreshold = 128;

void check_page(const uint8_t* data, size_t size)
{
    static InputFile* file = new InputFile;
    FUZZ_CHECK(file->set(data, size));
    const PageFormat sniffed = page_format_of(data, size);

    Bitmap page;
    PageFormat format = PageFormat::unknown;
    bool coded = false;
    std::string error;
    const bool read = read_page_as(file->name(), ImageRows::detect, &page, kThreshold, &format, &coded, &error);
    FUZZ_CHECK(read || !error.empty());
    if (read) {
        FUZZ_CHECK(format == sniffed);
        FUZZ_CHECK(page_well_formed(page));
    }

    PageImage image;
    PageFormat image_format = PageFormat::unknown;
    bool image_coded = false;
    std::string image_error;
    const bool read_image =
        read_page_image(file->name(), ImageRows::detect, &image, &image_format, &image_coded, &image_error);
    FUZZ_CHECK(read_image || !image_error.empty());
    if (!read_image) return;
    FUZZ_CHECK(image_format == sniffed);
    if (image.grey_source)
        FUZZ_CHECK(grey_well_formed(image.grey));
    else
        FUZZ_CHECK(page_well_formed(image.bilevel));
    // Grey is held to fewer pixels than bits, so only a page both readings
    // take can be compared.
    FUZZ_CHECK(read);
    FUZZ_CHECK(image_coded == coded);
    FUZZ_CHECK(same_page(page_bilevel(image, kThreshold), page));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    check_page(data, size);
    return 0;
}
