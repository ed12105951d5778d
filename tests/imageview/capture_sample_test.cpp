// The bundled captured sample in the viewer: it loads through the built-in
// line codec and Up goes down it to its last row, which shows the page's
// pixels there.
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "tests/imageview/image_fixture.h"
#include "tests/support/fake_console.h"
#include "tests/support/paths.h"

using namespace image_fixture;

namespace {

// samples/letter.pbm: 1700 x 2200, rows of 213 bytes, bit 7 leftmost.
struct LetterPage {
    std::vector<uint8_t> raster;
    bool pixel(uint32_t x, uint32_t y) const { return raster[y * 213 + x / 8] >> (7 - x % 8) & 1; }
};

LetterPage read_letter()
{
    std::ifstream in(source_path("samples/letter.pbm"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string size = "1700 2200\n";
    const size_t start = bytes.find(size);
    LetterPage page;
    if (start == std::string::npos) return page;
    page.raster.assign(bytes.begin() + static_cast<long>(start + size.size()), bytes.end());
    return page;
}

TEST(CapturedSample, ScrollsToItsLastRow)
{
    ScratchImages scratch;
    ScratchImages::coded_reading(nullptr);
    std::filesystem::copy_file(source_path("samples/letter.img"), scratch.dir() / "letter.img");
    const LetterPage page = read_letter();
    ASSERT_EQ(page.raster.size(), 213u * 2200);

    // X step 50 bytes, Y step 25 rows; one Left to byte 50, then 77 Ups reach
    // the window of image rows 1925 to 1949; one more is refused.
    const std::string up{'\0', 72};
    const std::string left{'\0', 75};
    std::string keys = "letter.img\rN50" "25 " + left;
    for (int i = 0; i < 78; ++i) keys += up;
    keys += "\x1b";
    FakeConsole console(keys);
    run_until_end(imageview_dialogue);

    EXPECT_EQ(image_state.header.row_count, 1950);
    EXPECT_EQ(image_state.rows_dropped + image_state.top_row, 1925);
    EXPECT_EQ(image_state.left_byte, 50);

    // Image row r is page row 98 + r; screen column c is pixel 96 + 8 x 50 + c.
    std::string frame = "\x1b[H";
    for (uint32_t i = 0; i < 25; ++i)
        for (uint32_t c = 0; c < 80; ++c) frame += page.pixel(96 + 400 + c, 98 + 1925 + i) ? 'X' : '.';
    frame.pop_back();
    const std::string tail = frame + "\x1b[2J\n\n\nUSE CONTROL-C TO EXIT PROGRAM, OR" +
                             "\r\n\n\nUSE LEFT/RIGHT ARROW KEYS FOR HORIZONTAL SCROLLING\r\n\nSPECIFY "
                             "X-INCREMENT IN BYTES : ";
    const std::string& screen = console.screen();
    ASSERT_GE(screen.size(), tail.size());
    EXPECT_TRUE(screen.compare(screen.size() - tail.size(), tail.size(), tail) == 0)
        << "the last frame is not the bottom of the page";
    EXPECT_NE(frame.find('X'), std::string::npos);  // the footer's text is there
    // 1 frame at the start, 1 after Left, 77 after the Ups: the refused Up drew none.
    size_t frames = 0;
    for (size_t at = screen.find("\x1b[H"); at != std::string::npos; at = screen.find("\x1b[H", at + 1)) ++frames;
    EXPECT_EQ(frames, 79u);
}

}  // namespace
