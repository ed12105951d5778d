// The built imageview in a pseudo-terminal: keys as a terminal sends them,
// the frames as a terminal shows them, the way out by Control-C.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/imageview/image_fixture.h"
#include "tests/support/paths.h"
#include "tests/support/pty_session.h"

using namespace image_fixture;

namespace {

// Just enough of a terminal to see the frames: printable ASCII, CR, LF
// (scrolling at the bottom), a wrap at the right edge after the last column
// is written, ESC [ 2 J and ESC [ H; other sequences are skipped.
class TinyTerminal {
public:
    TinyTerminal(int columns, int rows) : columns_(columns), rows_(rows), cells_(rows, std::string(columns, ' ')) {}

    void feed(const std::string& bytes)
    {
        for (size_t i = 0; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (c == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
                size_t end = i + 2;
                while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
                if (end == bytes.size()) return;
                const std::string params = bytes.substr(i + 2, end - i - 2);
                if (bytes[end] == 'J' && params == "2")
                    for (std::string& row : cells_) row.assign(columns_, ' ');
                if (bytes[end] == 'H' && params.empty()) row_ = column_ = 0, pending_wrap_ = false;
                i = end;
            } else if (c == '\r') {
                column_ = 0;
                pending_wrap_ = false;
            } else if (c == '\n') {
                line_feed();
                pending_wrap_ = false;
            } else if (c >= 0x20 && c < 0x7F) {
                if (pending_wrap_) {
                    column_ = 0;
                    line_feed();
                    pending_wrap_ = false;
                }
                cells_[row_][column_] = c;
                if (column_ + 1 < columns_) ++column_;
                else pending_wrap_ = true;
            }
        }
    }
    const std::string& row(int r) const { return cells_[r]; }

private:
    void line_feed()
    {
        if (row_ + 1 < rows_) {
            ++row_;
            return;
        }
        cells_.erase(cells_.begin());
        cells_.emplace_back(columns_, ' ');
    }

    int columns_;
    int rows_;
    std::vector<std::string> cells_;
    int row_ = 0;
    int column_ = 0;
    bool pending_wrap_ = false;
};

// Image bytes: sparse ink on every bit position.
uint8_t ink(uint32_t r, uint32_t j)
{
    return static_cast<uint8_t>((r + 3 * j) % 5 == 0 ? 1u << ((r * 5 + j) % 8) : 0u);
}

// Screen row i of the frame at image row `top`, byte `left`, 80 characters
// (the very last one of the screen never written, so blank).
std::string frame_row(uint16_t row_bytes, uint16_t rows, uint32_t top, uint32_t left, int i)
{
    std::string out;
    for (int c = 0; c < 80; ++c) {
        const uint32_t j = left + c / 8;
        const uint32_t r = top + i;
        if (i == 24 && c == 79) out += ' ';
        else if (j >= row_bytes) out += ' ';
        else if (r >= rows) out += '.';
        else out += (ink(r, j) >> (c % 8)) & 1 ? 'X' : '.';
    }
    return out;
}

class ViewerTerminal : public ::testing::Test {
protected:
    static constexpr uint16_t kRowBytes = 20;
    static constexpr uint16_t kRows = 100;

    void SetUp() override
    {
        program_ = binary_path("imageview/imageview");
        ASSERT_TRUE(std::filesystem::exists(program_)) << program_;
        Bytes file = header(kRowBytes, kRows);
        for (uint16_t r = 0; r < kRows; ++r)
            for (uint16_t j = 0; j < kRowBytes; ++j) file.push_back(ink(r, j));
        scratch_.write("t.img", file);
    }

    bool start(int columns, std::vector<std::string> env = {"LINE_CODEC=off"})
    {
        env.push_back("LANG=C.UTF-8");
        env.push_back("TERM=xterm");
        return session_.start(
            {.program = program_, .args = {}, .env = env, .directory = scratch_.dir().string(), .columns = columns, .rows = 25});
    }

    // Sends the keys and feeds what comes until the output settles.
    std::string type(const std::string& keys, TinyTerminal& screen, int quiet_ms = 150)
    {
        session_.send(keys);
        const std::string got = session_.read_until_quiet(quiet_ms, 3000);
        screen.feed(got);
        return got;
    }

    void expect_frame(const TinyTerminal& screen, uint32_t top, uint32_t left, int columns)
    {
        for (int i = 0; i < 25; ++i) {
            const std::string want = frame_row(kRowBytes, kRows, top, left, i) + std::string(columns - 80, ' ');
            ASSERT_EQ(screen.row(i), want) << "row " << i << " of the frame at " << top << ", " << left;
        }
    }

    // Up to the first frame, steps left as they are.
    void open_and_view(TinyTerminal& screen)
    {
        ASSERT_TRUE(session_.wait_for("IMAGE FILENAME: "));
        screen.feed(session_.take_output());
        type("t.img\r", screen);
        type("N", screen);
        type("\r", screen);
        type("\r", screen);
        const std::string first = type(" ", screen);
        EXPECT_NE(first.find("\x1b[H"), std::string::npos);
    }

    ScratchImages scratch_;
    std::string program_;
    PtySession session_;
};

TEST_F(ViewerTerminal, ArrowsHomeAndEscapeAsTheTerminalSendsThem)
{
    ASSERT_TRUE(start(80));
    TinyTerminal screen(80, 25);
    open_and_view(screen);
    expect_frame(screen, 0, 0, 80);

    type("\x1b[A", screen);  // Up
    expect_frame(screen, 36, 0, 80);
    EXPECT_EQ(type("\x1b[H", screen), "");  // Home: steps 1 and 1, no redraw
    type("\x1b[D", screen);                 // Left by 1
    expect_frame(screen, 36, 1, 80);
    type("\x1b[B", screen);  // Down by 1
    expect_frame(screen, 35, 1, 80);
    EXPECT_EQ(type("\x1b[1~", screen), "");  // Home again: 3 and 36
    type("\x1b[D", screen);
    expect_frame(screen, 35, 4, 80);
    type("\x1bOC", screen);  // Right, as sent in application cursor mode
    expect_frame(screen, 35, 1, 80);
    EXPECT_EQ(type("\x1b[C", screen), "");  // refused: 3 is more than 1
    EXPECT_EQ(type("\x03", screen), "");    // Control-C is a key here, ignored

    const std::string end = type("\x1b", screen, 300);  // a lone Escape
    EXPECT_NE(end.find("USE CONTROL-C TO EXIT PROGRAM, OR"), std::string::npos) << end;
    EXPECT_NE(end.find("SPECIFY X-INCREMENT IN BYTES : "), std::string::npos) << end;
    session_.send("\x03");
    EXPECT_EQ(session_.wait_exit(), 130);
    EXPECT_TRUE(session_.settings_restored());
}

// The screen is 80 columns whatever the terminal's width: each frame row
// starts in column 1 of its own terminal row.
TEST_F(ViewerTerminal, FramesStay80WideOnAWiderTerminal)
{
    ASSERT_TRUE(start(100));
    TinyTerminal screen(100, 25);
    open_and_view(screen);
    expect_frame(screen, 0, 0, 100);
    type("\x1b[D", screen);
    expect_frame(screen, 0, 3, 100);
    type("\x1b[A", screen);
    expect_frame(screen, 36, 3, 100);
}

TEST_F(ViewerTerminal, ControlCAtTheFileNamePromptRestoresTheTerminal)
{
    ASSERT_TRUE(start(80));
    ASSERT_TRUE(session_.wait_for("IMAGE FILENAME: "));
    session_.send("ab");
    ASSERT_TRUE(session_.wait_for("ab"));
    session_.send("\x03");
    EXPECT_EQ(session_.wait_exit(), 130);
    const std::string& out = session_.output();
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(out.substr(out.size() - 4), "^C\r\n");
    termios now{};
    ASSERT_TRUE(session_.settings_now(now));
    EXPECT_EQ(termios_difference(session_.settings_before(), now), "");
}

// The bundled sample, coded, read through the built-in codec: the search
// for the top of the ink leaves ink in the first character of the frame.
TEST_F(ViewerTerminal, TheBundledSamplePage)
{
    const std::filesystem::path sample = source_path("samples/page.img");
    ASSERT_TRUE(std::filesystem::exists(sample));
    std::filesystem::copy_file(sample, scratch_.dir() / "page.img");

    ASSERT_TRUE(start(80, {"LINE_CODEC"}));
    TinyTerminal screen(80, 25);
    ASSERT_TRUE(session_.wait_for("IMAGE FILENAME: "));
    type("page.img\r", screen);
    type("Y", screen);
    type("\r", screen);
    type("\r", screen);
    const std::string first = type(" ", screen);
    ASSERT_NE(first.find("\x1b[H"), std::string::npos) << first.substr(0, 200);
    EXPECT_NE(screen.row(0).substr(0, 8).find('X'), std::string::npos) << screen.row(0);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(screen.row(i).find_first_not_of("X."), i == 24 ? 79u : std::string::npos);
    type("\x1b[A", screen);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(screen.row(i).find_first_not_of("X."), i == 24 ? 79u : std::string::npos);
}

}  // namespace
