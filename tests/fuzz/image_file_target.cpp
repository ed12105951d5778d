// The viewer's image file as imageconvert reads it (rows told apart by
// content, or read as raw rows or line records outright), and the page
// written back out both ways.
//
// Checks: a page read is well formed and as wide as its rows; the reading
// that detection chose, asked for outright, gives the same page; a page
// written as raw rows or as line records reads back as itself.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/page_checks.h"
#include "tools/imageio/image_file_io.h"

namespace {

struct Files {
    InputFile input;
    InputFile written;
};

Files& files()
{
    static Files* f = new Files;
    return *f;
}

// The page written as an image file and read back the same way.
void check_written(const Bitmap& page, bool coded)
{
    if (!image_file_limit(page, coded).empty()) return;
    char* bytes = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&bytes, &size);
    FUZZ_CHECK(out != nullptr);
    std::string error;
    const bool wrote = write_image_file(page, coded, out, &error);
    std::fclose(out);
    const bool stored = files().written.set(reinterpret_cast<const uint8_t*>(bytes), size);
    std::free(bytes);
    // A row may code to more than a record holds.
    if (!wrote) {
        FUZZ_CHECK(coded && !error.empty());
        return;
    }
    FUZZ_CHECK(stored);
    Bitmap again;
    FUZZ_CHECK(read_image_file(files().written.name(), coded ? ImageRows::coded : ImageRows::raw, &again, &error));
    FUZZ_CHECK(same_page(again, page));
}

void check_image_file(const uint8_t* data, size_t size)
{
    FUZZ_CHECK(files().input.set(data, size));
    Bitmap page;
    bool coded = false;
    std::string error;
    if (!read_image_file(files().input.name(), ImageRows::detect, &page, &error, &coded)) {
        FUZZ_CHECK(!error.empty());
        return;
    }
    FUZZ_CHECK(page_well_formed(page));
    FUZZ_CHECK(page.width % 8 == 0);

    Bitmap chosen;
    FUZZ_CHECK(read_image_file(files().input.name(), coded ? ImageRows::coded : ImageRows::raw, &chosen, &error));
    FUZZ_CHECK(same_page(chosen, page));

    check_written(page, false);
    check_written(page, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    check_image_file(data, size);
    return 0;
}
