// The checks of one format's reader on one file, read twice: bi-level
// through a threshold and kept grey. A page read is well formed
// (page_checks.h); a file that is refused is refused with a message; where
// both readings take the file, the grey through the same threshold is the
// bi-level page.
#pragma once

#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/page_checks.h"
#include "tools/imageio/page_image.h"

constexpr uint8_t kFormatThreshold = 128;

// read_page(&page, threshold, &error) and read_image(&image, &error) read
// the same file, each from its start.
template <typename ReadPage, typename ReadImage>
void check_format_readings(ReadPage read_page, ReadImage read_image)
{
    Bitmap page;
    std::string error;
    const bool read = read_page(&page, kFormatThreshold, &error);
    FUZZ_CHECK(read || !error.empty());
    if (read) FUZZ_CHECK(page_well_formed(page));

    PageImage image;
    std::string image_error;
    const bool read_as_image = read_image(&image, &image_error);
    FUZZ_CHECK(read_as_image || !image_error.empty());
    if (!read_as_image) return;
    if (image.grey_source)
        FUZZ_CHECK(grey_well_formed(image.grey));
    else
        FUZZ_CHECK(page_well_formed(image.bilevel));
    FUZZ_CHECK(read);
    FUZZ_CHECK(same_page(page_bilevel(image, kFormatThreshold), page));
}

// The same for a reader of a stream, given the file's bytes as one.
template <typename ReadPage, typename ReadImage>
void check_stream_format(const uint8_t* data, size_t size, ReadPage read_page, ReadImage read_image)
{
    check_format_readings(
        [&](Bitmap* page, uint8_t threshold, std::string* error) -> bool {
            InputStream in(data, size);
            if (in.get() == nullptr) fuzz_failure(__FILE__, __LINE__, "in.get() != nullptr");
            return in.get() != nullptr && read_page(in.get(), page, threshold, error);
        },
        [&](PageImage* image, std::string* error) -> bool {
            InputStream in(data, size);
            if (in.get() == nullptr) fuzz_failure(__FILE__, __LINE__, "in.get() != nullptr");
            return in.get() != nullptr && read_image(in.get(), image, error);
        });
}
