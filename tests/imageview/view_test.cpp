// The viewing dialogue with scripted keys: the exact bytes on the screen,
// prompts, messages and every 80 x 25 frame, and the bounds of the keys.
#include <functional>

#include <gtest/gtest.h>

#include "tests/imageview/image_fixture.h"
#include "tests/support/fake_console.h"

using namespace image_fixture;

namespace {

// The system's texts, as the user sees them.
const std::string kClear = "\x1b[2J\n\n\n\n\n";
const std::string kNamePrompt = "\r\n\nIMAGE FILENAME: ";
const std::string kLocate = "\r\n\nLOCATE TOP OF IMAGE ? (Y/N) : ";
const std::string kXPrompt =
    "\r\n\n\nUSE LEFT/RIGHT ARROW KEYS FOR HORIZONTAL SCROLLING\r\n\nSPECIFY X-INCREMENT IN BYTES : ";
const std::string kYPrompt =
    "\r\n\n\nUSE UP/DOWN ARROW KEYS FOR VERTICAL SCROLLING\r\n\nSPECIFY Y-INCREMENT IN BITS  : ";
const std::string kStart = "\r\n\n\nUSE ANY KEY TO BEGIN VIEWING\r\n\nUSE ESC TO TERMINATE VIEWING\r\n\n";
const std::string kEndView = "\x1b[2J\n\n\nUSE CONTROL-C TO EXIT PROGRAM, OR";
const std::string kUnableLoad = "\r\n\n\nUNABLE TO LOAD IMAGE\r\n\n\n";
const std::string kUnableFind = "\r\n\n\nUNABLE TO FIND IMAGE\r\n\n\n";

// Keys as the DOS console gives them.
const std::string kUp{'\0', 72};
const std::string kDown{'\0', 80};
const std::string kLeft{'\0', 75};
const std::string kRight{'\0', 77};
const std::string kHome{'\0', 71};
const std::string kEnd{'\0', 79};
const std::string kEsc = "\x1b";

std::string times(int n, const std::string& s)
{
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// A test image: its row width, the rows the file holds and the byte of each
// place. Ink is sparse and falls on every bit position.
struct TestImage {
    uint16_t row_bytes;
    uint16_t rows;
    std::function<uint8_t(uint32_t row, uint32_t byte)> byte = [](uint32_t r, uint32_t j) {
        return static_cast<uint8_t>((r + 2 * j) % 7 == 0 ? 1u << ((r + j) % 8) : 0u);
    };

    Bytes row(uint16_t r) const
    {
        Bytes b(row_bytes);
        for (uint16_t j = 0; j < row_bytes; ++j) b[j] = byte(r, j);
        return b;
    }
    Bytes raw(uint16_t row_count) const
    {
        Bytes b = header(row_bytes, row_count);
        for (uint16_t r = 0; r < rows; ++r) append(b, row(r));
        return b;
    }
    Bytes coded(uint16_t row_count) const
    {
        Bytes b = header(row_bytes, row_count);
        for (uint16_t r = 0; r < rows; ++r) append(b, identity_record(row(r)));
        return b;
    }
};

// The frame of the image from image row `top` and byte `left`: "\e[H" and
// 1999 characters, row after row without breaks; rows past the file's rows
// (or from `blank_from` on) empty.
std::string frame(const TestImage& image, uint32_t top, uint32_t left, uint32_t blank_from = UINT32_MAX)
{
    std::string f = "\x1b[H";
    for (int i = 0; i < 25; ++i) {
        const uint32_t r = top + i;
        for (int c = 0; c < 80; ++c) {
            const uint32_t j = left + c / 8;
            char ch;
            if (j >= image.row_bytes) ch = ' ';
            else if (r >= image.rows || r >= blank_from) ch = '.';
            else ch = (image.byte(r, j) >> (c % 8)) & 1 ? 'X' : '.';
            f += ch;
        }
    }
    f.pop_back();  // the last position of the screen is never written
    return f;
}

// From the start to the first frame: name, no locate, steps entered as
// given (each entry's keys echoed), the start key.
std::string opening(const std::string& name, const std::string& x_echo = "\r", const std::string& y_echo = "\r")
{
    return kClear + kNamePrompt + name + kLocate + "N" + kXPrompt + x_echo + kYPrompt + y_echo + kStart;
}
std::string opening_keys(const std::string& name, const std::string& x_keys = "\r", const std::string& y_keys = "\r")
{
    return name + "\r" + "N" + x_keys + y_keys + " ";
}

// Runs the dialogue on the keys until they run out; the screen bytes.
std::string run_dialogue(const std::string& keys, int* status = nullptr)
{
    FakeConsole console(keys);
    const int ended = run_until_end(imageview_dialogue);
    if (status != nullptr) *status = ended;
    return console.screen();
}

// Equal bytes, or where they first differ.
::testing::AssertionResult same_bytes(const std::string& got, const std::string& want)
{
    if (got == want) return ::testing::AssertionSuccess();
    size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    const size_t from = at < 40 ? 0 : at - 40;
    auto show = [&](const std::string& s) {
        std::string out;
        for (size_t i = from; i < s.size() && i < at + 40; ++i) {
            const unsigned char c = static_cast<unsigned char>(s[i]);
            if (c < 32) out += "\\x" + std::to_string(c) + " ";
            else out += static_cast<char>(c);
        }
        return out;
    };
    return ::testing::AssertionFailure() << "differ at byte " << at << " (got " << got.size()
                                         << " bytes, want " << want.size() << ")\n  got:  " << show(got)
                                         << "\n  want: " << show(want);
}

class ViewDialogue : public ::testing::Test {
protected:
    ScratchImages scratch;
    IdentityCodec codec;
};

TEST_F(ViewDialogue, MissingFileThenAGoodOne)
{
    const TestImage image{200, 300};
    scratch.write("v.img", image.raw(300));
    const std::string got = run_dialogue("nosuch\r" + opening_keys("v.img"));
    EXPECT_TRUE(same_bytes(got, kClear + kNamePrompt + "nosuch" + kUnableLoad + kNamePrompt + "v.img" + kLocate +
                                    "N" + kXPrompt + "\r" + kYPrompt + "\r" + kStart + frame(image, 0, 0)));
}

TEST_F(ViewDialogue, HeaderWithoutRowWidthFailsToLoad)
{
    scratch.write("bad.img", [] { Bytes b = header(0, 30); b.resize(664, 0xFF); return b; }());
    const std::string got = run_dialogue("bad.img\r");
    EXPECT_TRUE(same_bytes(got, kClear + kNamePrompt + "bad.img" + kUnableLoad + kNamePrompt));
}

TEST_F(ViewDialogue, StepEntries)
{
    const TestImage image{200, 300};
    scratch.write("v.img", image.raw(300));
    const struct {
        const char* what;
        std::string keys;      // X entry, then Y entry
        std::string expected;  // from the X prompt to the start prompt
        uint16_t x, y;
    } cases[] = {
        {"bare Returns keep 3 and 36", "\r\r", kXPrompt + "\r" + kYPrompt + "\r", 3, 36},
        {"0 and 00 keep them too", "0\r00", kXPrompt + "0\r" + kYPrompt + "00", 3, 36},
        {"one digit and Return", "5\r7\r", kXPrompt + "5\r" + kYPrompt + "7\r", 5, 7},
        {"two digits need no Return", "1299", kXPrompt + "12" + kYPrompt + "99", 12, 99},
        {"a digit and a letter: the prompt again", "4x\r4z05",
         kXPrompt + "4x" + kXPrompt + "\r" + kYPrompt + "4z" + kYPrompt + "05", 3, 5},
        {"a letter first: the prompt again", "q9\rA1\r", kXPrompt + "q" + kXPrompt + "9\r" + kYPrompt + "A" + kYPrompt + "1\r",
         9, 1},
    };
    for (const auto& c : cases) {
        view_steps = ViewSteps{};
        const std::string got = run_dialogue("v.img\rN" + c.keys);
        EXPECT_TRUE(same_bytes(got, kClear + kNamePrompt + "v.img" + kLocate + "N" + c.expected + kStart)) << c.what;
        EXPECT_EQ(view_steps.x_step, c.x) << c.what;
        EXPECT_EQ(view_steps.y_step, c.y) << c.what;
    }
}

TEST_F(ViewDialogue, LocateQuestionTakesEitherCase)
{
    const TestImage image{200, 300};
    scratch.write("v.img", image.raw(300));
    const std::string got = run_dialogue("v.img\rx?n\r\r");
    EXPECT_TRUE(same_bytes(got, kClear + kNamePrompt + "v.img" + kLocate + "x" + kLocate + "?" + kLocate + "n" +
                                    kXPrompt + "\r" + kYPrompt + "\r" + kStart));
}

// Moves redraw; refused and ignored keys write nothing at all.
TEST_F(ViewDialogue, ArrowsAndTheirBounds)
{
    const TestImage image{200, 300};
    scratch.write("v.img", image.raw(300));
    const std::string keys = opening_keys("v.img") + kLeft + kLeft + kRight + kRight + kRight /* refused at 0 */ +
                             kUp + kDown + kDown /* refused */ + kEnd + "a" + "\x03" + kEsc;
    const std::string want = opening("v.img") + frame(image, 0, 0) + frame(image, 0, 3) + frame(image, 0, 6) +
                             frame(image, 0, 3) + frame(image, 0, 0) + frame(image, 36, 0) + frame(image, 0, 0) +
                             kEndView + kXPrompt;
    int status = -1;
    EXPECT_TRUE(same_bytes(run_dialogue(keys, &status), want));
    EXPECT_EQ(status, 0);
}

// Row width 200, step 3: Left from 195 to 198, then refused (201); from 197
// refused (200 is not below 200). The window past byte 199 is blank.
TEST_F(ViewDialogue, LeftStopsBeforeTheRowEnds)
{
    const TestImage image{200, 300};
    scratch.write("v.img", image.raw(300));
    // Step 65 takes Left to 195 in three moves; then step 3.
    std::string keys = opening_keys("v.img", "65", "\r") + kLeft + kLeft + kLeft + kEsc + "03\r " + kLeft +
                       kLeft /* refused at 198 */ + kEsc;
    std::string want = opening("v.img", "65", "\r") + frame(image, 0, 0) + frame(image, 0, 65) +
                       frame(image, 0, 130) + frame(image, 0, 195) + kEndView + kXPrompt + "03" + kYPrompt + "\r" +
                       kStart + frame(image, 0, 195) + frame(image, 0, 198) + kEndView + kXPrompt;
    EXPECT_TRUE(same_bytes(run_dialogue(keys), want));

    view_steps = ViewSteps{};
    keys = opening_keys("v.img", "97", "\r") + kLeft + kLeft + kEsc + "03\r " + kLeft + kLeft /* 200: refused */ +
           kRight + kEsc;
    want = opening("v.img", "97", "\r") + frame(image, 0, 0) + frame(image, 0, 97) + frame(image, 0, 194) + kEndView +
           kXPrompt + "03" + kYPrompt + "\r" + kStart + frame(image, 0, 194) + frame(image, 0, 197) +
           frame(image, 0, 194) + kEndView + kXPrompt;
    EXPECT_TRUE(same_bytes(run_dialogue(keys), want));
}

TEST(ShowScreen, BlanksPastTheRowAndTheBitOrder)
{
    ScratchImages scratch;
    image_state.header.row_bytes = 12;
    image_state.capacity = 3413;
    image_state.left_byte = 5;
    image_state.top_row = 1;
    uint8_t* row = image_row(1);
    row[4] = 0xFF;  // left of the window
    row[5] = 0x01;
    row[6] = 0x80;
    row[7] = 0x0F;
    row[11] = 0xA5;
    FakeConsole console;
    show_screen();
    const std::string blanks(24, ' ');
    const std::string empty = std::string(56, '.') + blanks;
    std::string want = "\x1b[H";
    want += "X.......";
    want += ".......X";
    want += "XXXX....";
    want += std::string(24, '.');
    want += "X.X..X.X";
    want += blanks;
    for (int i = 1; i < 25; ++i) want += empty;
    want.pop_back();
    EXPECT_TRUE(same_bytes(console.screen(), want));
    EXPECT_EQ(console.screen().size(), 3u + 1999u);
}

// 1700-byte rows: 24 fit, and a 25th would run past RowBuffer's end. The
// bottom row of the window is drawn empty, from nothing outside the buffer.
TEST(ShowScreen, RowsPastTheBufferAreEmpty)
{
    ScratchImages scratch;
    image_state.header.row_bytes = 1700;
    image_state.capacity = 24;
    image_state.rows_held = 24;
    image_state.left_byte = 1690;
    std::memset(image_state.row_buffer, 0xFF, 24 * 1700);
    FakeConsole console;
    show_screen();
    std::string want = "\x1b[H";
    for (int i = 0; i < 24; ++i) want += std::string(80, 'X');
    want += std::string(79, '.');
    EXPECT_TRUE(same_bytes(console.screen(), want));
}

// Rows of the window that RowBuffer cannot hold are drawn empty; Up is
// refused when the moved window would not fit in RowBuffer.
TEST_F(ViewDialogue, ImagesWithFewerThan25RowsOfRoom)
{
    // 2000-byte rows: 20 fit.
    const TestImage image{2000, 60, [](uint32_t r, uint32_t j) { return static_cast<uint8_t>(r * 3 + j + 1); }};
    scratch.write("w.img", image.raw(60));
    const std::string keys = opening_keys("w.img", "\r", "1\r") + kUp + kLeft + kEsc;
    const std::string want = opening("w.img", "\r", "1\r") + frame(image, 0, 0, 20) + frame(image, 0, 3, 20) +
                             kEndView + kXPrompt;
    EXPECT_TRUE(same_bytes(run_dialogue(keys), want));
}

TEST_F(ViewDialogue, UpIsRefusedWhenTheRefilledWindowWouldNotFit)
{
    // 400-byte rows: 102 fit; a step of 99 needs 124 rows after a refill.
    const TestImage image{400, 500};
    scratch.write("w.img", image.raw(500));
    const std::string keys = opening_keys("w.img", "\r", "99") + kUp + kUp + kDown + kEsc + "\r70 " + kUp + kEsc;
    const std::string want = opening("w.img", "\r", "99") + frame(image, 0, 0) + kEndView + kXPrompt + "\r" +
                             kYPrompt + "70" + kStart + frame(image, 0, 0) + frame(image, 70, 0) + kEndView + kXPrompt;
    EXPECT_TRUE(same_bytes(run_dialogue(keys), want));
    EXPECT_EQ(image_state.rows_dropped, 0);
}

TEST_F(ViewDialogue, UpStopsAtTheRowCountWithRowsStillHeld)
{
    const TestImage image{200, 300};
    scratch.write("v.img", image.raw(50));  // the header says 50 rows
    const std::string keys = opening_keys("v.img") + kUp + kUp /* 72 is not below 50 */ + kEsc;
    const std::string want = opening("v.img") + frame(image, 0, 0) + frame(image, 36, 0) + kEndView + kXPrompt;
    EXPECT_TRUE(same_bytes(run_dialogue(keys), want));
}

// Up reaching past the rows held refills: 144 rows are given up, the window
// shows row 36 of the new buffer, and Down cannot go back beyond its row 0.
TEST_F(ViewDialogue, RefillOnUpAndDownBackToTheBufferStart)
{
    const TestImage image{200, 300};
    scratch.write("v.img", image.raw(300));
    const std::string keys = opening_keys("v.img") + times(5, kUp) + kDown + kDown + kEsc;
    std::string want = opening("v.img");
    for (uint32_t top = 0; top <= 180; top += 36) want += frame(image, top, 0);
    want += frame(image, 144, 0) + kEndView + kXPrompt;
    EXPECT_TRUE(same_bytes(run_dialogue(keys), want));
    EXPECT_EQ(image_state.rows_dropped, 144);
    EXPECT_EQ(image_state.top_row, 0);
}

// A refill that reaches the end of the data keeps 105 rows and gets 6: the
// window rows past the data are empty, not rows left from before.
TEST_F(ViewDialogue, WindowRowsPastTheDataAreEmpty)
{
    const TestImage image{200, 210};
    scratch.write("v.img", image.raw(1000));
    const std::string keys = opening_keys("v.img", "\r", "99") + kUp + kUp + kUp /* at the end */ + kEsc;
    const std::string want =
        opening("v.img", "\r", "99") + frame(image, 0, 0) + frame(image, 99, 0) + frame(image, 198, 0) + kEndView +
        kXPrompt;
    EXPECT_TRUE(same_bytes(run_dialogue(keys), want));
    EXPECT_EQ(image_state.rows_held, 111);
    EXPECT_EQ(image_state.at_end, kAtEnd);
}

// A captured page: line records, no closing record, exactly a buffer's
// worth. The refill at the bottom finds no more rows and the view goes on.
TEST_F(ViewDialogue, CapturedPageScrollsToItsBottom)
{
    const TestImage image{200, 204};
    scratch.write("cap.img", image.coded(204));
    ScratchImages::coded_reading(&codec);
    const std::string keys = opening_keys("cap.img") + times(5, kUp) + kUp /* 216 is past 204 */ + kDown + kEsc;
    std::string want = opening("cap.img");
    for (uint32_t top = 0; top <= 180; top += 36) want += frame(image, top, 0);
    want += frame(image, 144, 0) + kEndView + kXPrompt;
    EXPECT_TRUE(same_bytes(run_dialogue(keys), want));
    EXPECT_EQ(image_state.rows_held, 60);
}

TEST_F(ViewDialogue, HomeExchangesTheSteps)
{
    const TestImage image{200, 300};
    scratch.write("v.img", image.raw(300));
    // Home: steps 1 and 1; Home again: 3 and 36 again. Then Home and Escape:
    // the chosen steps come back in force and the next view moves by 3.
    const std::string keys = opening_keys("v.img") + kHome + kLeft + kUp + kHome + kLeft + kUp + kHome + kEsc +
                             "\r\r " + kLeft + kEsc;
    const std::string want = opening("v.img") + frame(image, 0, 0) + frame(image, 0, 1) + frame(image, 1, 1) +
                             frame(image, 1, 4) + frame(image, 37, 4) + kEndView + kXPrompt + "\r" + kYPrompt + "\r" +
                             kStart + frame(image, 37, 4) + frame(image, 37, 7) + kEndView + kXPrompt;
    EXPECT_TRUE(same_bytes(run_dialogue(keys), want));
    EXPECT_EQ(view_steps.x_step, 3);
    EXPECT_EQ(view_steps.y_step, 36);
    EXPECT_EQ(view_steps.alt_x_step, 1);
    EXPECT_EQ(view_steps.alt_y_step, 1);
}

TEST_F(ViewDialogue, HomeThenNewStepsAfterEscape)
{
    const TestImage image{200, 300};
    scratch.write("v.img", image.raw(300));
    const std::string keys = opening_keys("v.img") + kHome + kEsc + "57\r ";
    run_dialogue(keys);
    EXPECT_EQ(view_steps.x_step, 57);
    EXPECT_EQ(view_steps.y_step, 36);
    EXPECT_EQ(view_steps.alt_x_step, 1);
    EXPECT_EQ(view_steps.alt_y_step, 1);
}

// A refill fails while Home's steps are in force: no exchange back. The
// step prompts then set the steps in force (Return keeps 1 and 1), and the
// next Escape brings the chosen 3 and 70 back.
TEST_F(ViewDialogue, RefillFailureWithTheAlternateStepsInForce)
{
    const TestImage image{400, 102};
    Bytes cut = image.coded(500);
    append(cut, identity_record(image.row(0)));
    cut.resize(cut.size() - 10);
    scratch.write("cut.img", cut);
    const TestImage good{400, 102};
    scratch.write("g.img", good.coded(500));
    ScratchImages::coded_reading(&codec);

    const std::string keys = opening_keys("cut.img", "\r", "70") + kUp + kHome + times(8, kUp) + "g.img\rN\r\r " +
                             kLeft + kEsc + "\r\r " + kLeft + kEsc;
    std::string want = opening("cut.img", "\r", "70") + frame(image, 0, 0) + frame(image, 70, 0);
    for (uint32_t top = 71; top <= 77; ++top) want += frame(image, top, 0);
    want += kUnableLoad + kNamePrompt + "g.img" + kLocate + "N" + kXPrompt + "\r" + kYPrompt + "\r" + kStart +
            frame(good, 0, 0) + frame(good, 0, 1) + kEndView + kXPrompt + "\r" + kYPrompt + "\r" + kStart +
            frame(good, 0, 1) + frame(good, 0, 4) + kEndView + kXPrompt;
    EXPECT_TRUE(same_bytes(run_dialogue(keys), want));
    EXPECT_EQ(view_steps.x_step, 3);
    EXPECT_EQ(view_steps.y_step, 70);
}

TEST_F(ViewDialogue, EscapeAtTheStartPromptShowsNoScreen)
{
    const TestImage image{200, 300};
    scratch.write("v.img", image.raw(300));
    const std::string got = run_dialogue("v.img\rN\r\r" + kEsc + "\r\r" + kUp + kUp);
    // An arrow as the start key: its second code is read while viewing and
    // ignored, so the first Up here only begins the view.
    EXPECT_TRUE(same_bytes(got, opening("v.img") + kEndView + kXPrompt + "\r" + kYPrompt + "\r" + kStart +
                                    frame(image, 0, 0) + frame(image, 36, 0)));
}

TEST_F(ViewDialogue, LocateFindsTheFirstInk)
{
    TestImage image{200, 200, [](uint32_t r, uint32_t j) -> uint8_t {
                        if (r == 10 && j == 37) return 0x10;
                        if (r == 12 && j == 40) return 0x81;
                        if (r == 30 && j == 2) return 0xFF;  // left of the window found
                        if (r == 40 && j == 199) return 0x01;
                        return 0;
                    }};
    scratch.write("v.img", image.raw(200));
    const std::string got = run_dialogue("v.img\rx y\r\r ");
    EXPECT_TRUE(same_bytes(got, kClear + kNamePrompt + "v.img" + kLocate + "x" + kLocate + " " + kLocate + "y" +
                                    kXPrompt + "\r" + kYPrompt + "\r" + kStart + frame(image, 10, 37)));
    EXPECT_EQ(image_state.top_row, 10);
    EXPECT_EQ(image_state.left_byte, 37);
}

TEST_F(ViewDialogue, LocateNeverLooksAtTheLast25Rows)
{
    // 20 rows: only row 0 is examined.
    TestImage image{200, 20, [](uint32_t r, uint32_t) -> uint8_t { return r == 0 ? 0 : 0xFF; }};
    scratch.write("v.img", image.raw(20));
    const std::string got = run_dialogue("v.img\rY");
    EXPECT_TRUE(same_bytes(got, kClear + kNamePrompt + "v.img" + kLocate + "Y" + kUnableFind + kNamePrompt));
}

// Ink only in image row 300: the search refills at row 179 (its new row 0)
// and finds it in row 121 of the buffer.
TEST_F(ViewDialogue, LocateRefillsOnItsWay)
{
    TestImage image{200, 400, [](uint32_t r, uint32_t j) -> uint8_t { return r == 300 && j == 50 ? 0x01 : 0; }};
    scratch.write("v.img", image.raw(400));
    const std::string got = run_dialogue("v.img\ry\r\r ");
    EXPECT_TRUE(same_bytes(got, kClear + kNamePrompt + "v.img" + kLocate + "y" + kXPrompt + "\r" + kYPrompt + "\r" +
                                    kStart + frame(image, 300, 50)));
    EXPECT_EQ(image_state.rows_dropped, 179);
    EXPECT_EQ(image_state.top_row, 121);
    EXPECT_EQ(image_state.left_byte, 50);
}

TEST_F(ViewDialogue, LocateToTheEndOfAnEmptyImage)
{
    TestImage image{200, 400, [](uint32_t, uint32_t) -> uint8_t { return 0; }};
    scratch.write("v.img", image.raw(400));
    const std::string got = run_dialogue("v.img\ry");
    EXPECT_TRUE(same_bytes(got, kClear + kNamePrompt + "v.img" + kLocate + "y" + kUnableFind + kNamePrompt));
    EXPECT_EQ(image_state.rows_dropped, 358);
    EXPECT_EQ(image_state.rows_held, 42);
}

TEST_F(ViewDialogue, LocateMeetingADamagedRecord)
{
    const TestImage image{400, 102, [](uint32_t, uint32_t) -> uint8_t { return 0; }};
    Bytes cut = image.coded(500);
    append(cut, {0x10, 0x00, 0x00});
    scratch.write("cut.img", cut);
    ScratchImages::coded_reading(&codec);
    const std::string got = run_dialogue("cut.img\ry");
    EXPECT_TRUE(same_bytes(got, kClear + kNamePrompt + "cut.img" + kLocate + "y" + kUnableLoad + kNamePrompt));
}

TEST_F(ViewDialogue, ControlC)
{
    int status = 0;
    std::string got = run_dialogue("ab\x03", &status);
    EXPECT_TRUE(same_bytes(got, kClear + kNamePrompt + "ab^C\r\n"));
    EXPECT_EQ(status, 130);

    // While viewing it is an ordinary key, ignored; at a step prompt it ends
    // the program.
    const TestImage image{200, 300};
    scratch.write("v.img", image.raw(300));
    got = run_dialogue(opening_keys("v.img") + "\x03" + kEsc + "\x03", &status);
    EXPECT_TRUE(same_bytes(got, opening("v.img") + frame(image, 0, 0) + kEndView + kXPrompt + "^C\r\n"));
    EXPECT_EQ(status, 130);

    got = run_dialogue("v.img\r\x03", &status);
    EXPECT_TRUE(same_bytes(got, kClear + kNamePrompt + "v.img" + kLocate + "^C\r\n"));
    EXPECT_EQ(status, 130);
}

// The bounds of the four moves on a state set by hand.
TEST(ScrollSteps, Bounds)
{
    ScratchImages scratch;
    const struct {
        const char* what;
        Move (*move)();
        uint16_t row_bytes, left_byte, x_step;
        bool accepted;
        uint16_t left_after;
    } sideways[] = {
        {"Left 195 -> 198", scroll_left, 200, 195, 3, true, 198},
        {"Left from 198: 201 is past the row", scroll_left, 200, 198, 3, false, 198},
        {"Left from 197: 200 is past the row", scroll_left, 200, 197, 3, false, 197},
        {"Left on a 1-byte row", scroll_left, 1, 0, 1, false, 0},
        {"Right 3 -> 0", scroll_right, 200, 3, 3, true, 0},
        {"Right from 2 with step 3: no clamping", scroll_right, 200, 2, 3, false, 2},
        {"Right from 0", scroll_right, 200, 0, 1, false, 0},
    };
    for (const auto& c : sideways) {
        image_state = ImageState{};
        image_state.header.row_bytes = c.row_bytes;
        image_state.left_byte = c.left_byte;
        view_steps.x_step = c.x_step;
        EXPECT_EQ(c.move(), c.accepted ? Move::redraw : Move::none) << c.what;
        EXPECT_EQ(image_state.left_byte, c.left_after) << c.what;
    }

    const struct {
        const char* what;
        Move (*move)();
        uint16_t row_count, rows_dropped, top_row, y_step, rows_held;
        uint8_t at_end;
        bool accepted;
        uint16_t top_after;
    } vertical[] = {
        {"Up within the rows held", scroll_up, 700, 0, 0, 36, 341, 0, true, 36},
        {"Up filling the rows held exactly", scroll_up, 700, 0, 280, 36, 341, 0, true, 316},
        {"Up reaching the row count", scroll_up, 700, 600, 64, 36, 341, kAtEnd, false, 64},
        {"Up one below the row count", scroll_up, 700, 600, 63, 36, 341, kAtEnd, true, 99},
        {"Up past the rows held at the end", scroll_up, 700, 576, 72, 36, 124, kAtEnd, false, 72},
        {"Up near a row count of 65535", scroll_up, 65535, 65500, 10, 99, 341, 0, false, 10},
        {"Down to 0", scroll_down, 700, 0, 36, 36, 341, 0, true, 0},
        {"Down from 35 with step 36", scroll_down, 700, 0, 35, 36, 341, 0, false, 35},
    };
    for (const auto& c : vertical) {
        image_state = ImageState{};
        image_state.header.row_bytes = 120;
        image_state.capacity = 341;
        image_state.header.row_count = c.row_count;
        image_state.rows_dropped = c.rows_dropped;
        image_state.top_row = c.top_row;
        image_state.rows_held = c.rows_held;
        image_state.at_end = c.at_end;
        view_steps.y_step = c.y_step;
        EXPECT_EQ(c.move(), c.accepted ? Move::redraw : Move::none) << c.what;
        EXPECT_EQ(image_state.top_row, c.top_after) << c.what;
    }
}

TEST(ScrollSteps, SwapStepsExchangesBothPairs)
{
    view_steps = ViewSteps{};
    view_steps.x_step = 57;
    view_steps.y_step = 99;
    swap_steps();
    EXPECT_EQ(view_steps.x_step, 1);
    EXPECT_EQ(view_steps.y_step, 1);
    EXPECT_EQ(view_steps.alt_x_step, 57);
    EXPECT_EQ(view_steps.alt_y_step, 99);
    swap_steps();
    EXPECT_EQ(view_steps.x_step, 57);
    EXPECT_EQ(view_steps.y_step, 99);
}

}  // namespace
