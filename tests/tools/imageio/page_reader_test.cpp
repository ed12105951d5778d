/*
 * Checks reading a page from a path or from standard input, by writing pages out and comparing
 * what comes back. Pages go through OutputFile, whose commit puts them under their names, and are
 * then read with read_page, or with read_page_as where the detected format matters too. Failing
 * input must give a message that starts with the path.
 */
#include "tools/imageio/page_reader.h"

#include <unistd.h>

#include "page_text.h"
#include "scratch_dir.h"
#include "tools/imageio/output_file.h"
#include "tools/imageio/png_io.h"
#include "tools/imageio/pnm.h"
#include "tools/imageio/tiff_io.h"

namespace {

using PageReaderTest = ScratchDir;

// Every writer's output under a misleading name: the content decides.
TEST_F(PageReaderTest, FormatComesFromTheContentNotTheName)
{
    const Bitmap page = noisy_page(64, 30, 3);
    struct {
        const char* name;
        PageFormat format;
        bool (*write)(const Bitmap&, FILE*, std::string*);
    } writers[] = {
        {"a.png", PageFormat::pnm, write_pbm},
        {"b.tif", PageFormat::png, write_png},
        {"c.pbm", PageFormat::tiff, [](const Bitmap& p, FILE* f, std::string* e) { return write_tiff(p, f, true, e); }},
        {"d.tiff", PageFormat::image_file,
         [](const Bitmap& p, FILE* f, std::string* e) { return write_image_file(p, true, f, e); }},
        {"e", PageFormat::image_file,
         [](const Bitmap& p, FILE* f, std::string* e) { return write_image_file(p, false, f, e); }},
    };
    for (const auto& w : writers) {
        OutputFile out;
        std::string error;
        ASSERT_TRUE(out.open(path(w.name), &error));
        ASSERT_TRUE(w.write(page, out.stream(), &error)) << error;
        ASSERT_TRUE(out.commit(&error));
        Bitmap back;
        // Starts as unknown, which no row of the table expects, so a reading that never sets the
        // format fails.
        PageFormat format = PageFormat::unknown;
        ASSERT_TRUE(read_page_as(path(w.name), ImageRows::detect, &back, 128, &format, nullptr, &error))
            << w.name << ": " << error;
        EXPECT_EQ(format, w.format) << w.name;
        EXPECT_EQ(back.bits, page.bits) << w.name;
    }
}

TEST_F(PageReaderTest, StandardInputIsReadLikeAFile)
{
    const Bitmap page = noisy_page(40, 20, 8);
    for (bool coded : {true, false}) {
        OutputFile out;
        std::string error;
        ASSERT_TRUE(out.open(path("in.img"), &error));
        ASSERT_TRUE(write_image_file(page, coded, out.stream(), &error));
        ASSERT_TRUE(out.commit(&error));
        // freopen puts the file in place of descriptor 0, so a duplicate is kept to put the
        // original back afterwards.
        const int saved = ::dup(0);
        ASSERT_NE(std::freopen(path("in.img").c_str(), "rb", stdin), nullptr);
        Bitmap back;
        // The result is only stored here and asserted after standard input is restored; an
        // assertion at this point would leave the function with the file still in place.
        const bool ok = read_page("-", &back, 128, &error);
        ::dup2(saved, 0);
        ::close(saved);
        // Reading may leave the end-of-file mark on the stream, which would stop later reads from
        // the restored input.
        std::clearerr(stdin);
        ASSERT_TRUE(ok) << error;
        EXPECT_EQ(back.height, 20u);
        EXPECT_EQ(back.bits, page.bits);
    }
}

TEST_F(PageReaderTest, UnknownEmptyOrMissingInputNamesTheFile)
{
    spill(path("text.txt"), "hello, world\n");
    spill(path("empty"), "");
    // Runs in step with `reasons`. The third name is never created, so opening it fails.
    const char* names[] = {"text.txt", "empty", "missing"};
    const char* reasons[] = {"not a page", "empty file", "No such file"};
    for (int i = 0; i < 3; ++i) {
        Bitmap page;
        std::string error;
        EXPECT_FALSE(read_page(path(names[i]), &page, 128, &error));
        // rfind with position 0 can match only at the very start, so 0 means that the message
        // begins with the path and a colon.
        EXPECT_EQ(error.rfind(path(names[i]) + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(reasons[i]), std::string::npos) << error;
    }
}

}  // namespace
