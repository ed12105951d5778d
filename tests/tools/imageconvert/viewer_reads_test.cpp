// What the converter writes, the viewer loads and shows: image_load with a
// typed name, show_screen's window, and scrolling to the last row.
#include <gtest/gtest.h>

#include <filesystem>

#include "imageview/image_file.h"
#include "imageview/view.h"
#include "linecodec/service.h"
#include "tests/support/fake_console.h"
#include "tests/tools/imageio/page_text.h"
#include "tests/tools/imageio/scratch_dir.h"
#include "tools/imageio/image_file_io.h"
#include "tools/imageio/output_file.h"

namespace {

class ViewerReadsTest : public ScratchDir {
protected:
    void SetUp() override
    {
        ScratchDir::SetUp();
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);  // the typed name stays short
        image_state = ImageState{};
        view_steps = ViewSteps{};
        install_line_codec(nullptr);
    }
    void TearDown() override
    {
        if (image_state.handle != kNoHandle) dos_close(image_state.handle);
        image_state = ImageState{};
        ::unsetenv("LINE_CODEC");
        std::filesystem::current_path(old_);
        ScratchDir::TearDown();
    }

    void convert_to(const std::string& name, const Bitmap& page, bool coded)
    {
        OutputFile out;
        std::string error;
        ASSERT_TRUE(out.open(name, &error));
        ASSERT_TRUE(write_image_file(page, coded, out.stream(), &error)) << error;
        ASSERT_TRUE(out.commit(&error));
    }

    // The viewer reads raw rows only without the codec, records only with it.
    static void viewer_reading(bool coded)
    {
        if (coded)
            ::unsetenv("LINE_CODEC");
        else
            ::setenv("LINE_CODEC", "off", 1);
    }

    std::filesystem::path old_;
};

// The screen show_screen draws for `page` (whole bytes wide, at most 80
// pixels) with image row `top` at the top: "\e[H", then 25 rows of the row
// bytes' pixels and blanks for the byte columns past them, less the last
// character.
std::string expected_screen(const Bitmap& page, uint32_t top, uint32_t held_rows)
{
    std::string screen = "\x1b[H";
    for (uint32_t i = 0; i < 25; ++i)
        for (uint32_t x = 0; x < 80; ++x) {
            if (x >= page.width)
                screen += ' ';
            else if (top + i < held_rows)
                screen += page.ink(x, top + i) ? 'X' : '.';
            else
                screen += '.';
        }
    screen.pop_back();
    return screen;
}

TEST_F(ViewerReadsTest, LoadedByImageLoadAndShownPixelForPixel)
{
    const Bitmap page = page_from_text({
        "X..............X",
        ".X............X.",
        "..XXXXXXXXXXXX..",
    });
    for (bool coded : {true, false}) {
        convert_to("page.img", page, coded);
        viewer_reading(coded);
        FakeConsole console("page.img\r");
        ASSERT_TRUE(image_load()) << coded;
        EXPECT_EQ(image_state.header.row_bytes, 2);
        EXPECT_EQ(image_state.header.row_count, 3);
        EXPECT_EQ(image_state.rows_held, 3);
        console.take_screen();
        show_screen();
        EXPECT_EQ(console.take_screen(), expected_screen(page, 0, 3)) << coded;
    }
}

TEST_F(ViewerReadsTest, ACodedFileReadAsRawIsNotThePage)
{
    // The mode follows the codec's residency, not the file: a user who
    // views a coded file with the codec off sees records, not rows.
    const Bitmap page = page_from_text({"X.......X.......", "XXXXXXXXXXXXXXXX"});
    convert_to("page.img", page, true);
    viewer_reading(false);
    FakeConsole console("page.img\r");
    ASSERT_TRUE(image_load());
    console.take_screen();
    show_screen();
    EXPECT_NE(console.take_screen(), expected_screen(page, 0, 2));
}

// A page taller than RowBuffer, scrolled up to its end with the viewer's
// own keys; every window shows the converted page's rows.
TEST_F(ViewerReadsTest, ScrolledToTheLastRowThroughRefills)
{
    const Bitmap page = noisy_page(1704, 700, 21);  // 213 bytes: 192 rows a buffer
    Bitmap left(80, page.height);
    for (uint32_t y = 0; y < page.height; ++y)
        for (uint32_t x = 0; x < 80; ++x)
            if (page.ink(x, y)) left.set_ink(x, y);
    for (bool coded : {true, false}) {
        convert_to("tall.img", page, coded);
        viewer_reading(coded);
        image_state = ImageState{};
        view_steps = ViewSteps{};
        FakeConsole console("tall.img\r");
        ASSERT_TRUE(image_load());
        uint32_t refills_seen = 0;
        for (;;) {
            const uint16_t dropped = image_state.rows_dropped;
            Move move = scroll_up();
            ASSERT_NE(move, Move::refill_failed);
            if (move == Move::none && view_steps.y_step != 1) {
                // A window must lie on held rows: the last rows come into
                // view in steps of one.
                view_steps.y_step = 1;
                move = scroll_up();
            }
            if (move == Move::none) break;
            if (image_state.rows_dropped != dropped) ++refills_seen;
            const uint32_t top = uint32_t{image_state.rows_dropped} + image_state.top_row;
            console.take_screen();
            show_screen();
            ASSERT_EQ(console.take_screen(), expected_screen(left, top, page.height)) << "top " << top;
        }
        const uint32_t top = uint32_t{image_state.rows_dropped} + image_state.top_row;
        EXPECT_GE(refills_seen, 3u);
        // The last window has the last row, 699, at its foot: 700 - 25.
        EXPECT_EQ(top, 675u) << coded;
    }
}

}  // namespace
