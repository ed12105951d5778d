// An image file as typed at the prompt, read with the line codec service
// absent (raw rows) or resident (line records through the built-in
// decoder), then viewed: the top of the ink searched, one move made (a
// refill when it scrolls past the window), one screen drawn.
//
// The input is the whole file. The reserved header bytes, which no reader
// looks at, choose what is done: byte 12 bit 0 searches the top first, bit
// 1 reads line records (else raw rows); byte 13 is the move, by the byte
// mod 8: Left, Right, Up, Down, Home, a new x step, a new y step (1 +
// (byte / 8) x 3), a search of the top; byte 14, when set, a second move
// made after the first has set a step.
//
// What the window holds is checked against rows read from the input here,
// independently of the reader: all whole raw rows, or the records decoded
// one by one up to the first that ends the data or fails.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "imageview/image_file.h"
#include "imageview/view.h"
#include "linecodec/mh_codec.h"
#include "linecodec/service.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr size_t kScriptStart = 12;
constexpr size_t kMovesEnd = kScriptStart + 3;  // at most two moves

struct Harness {
    ScriptConsole console;
    InputFile file;
};

Harness& harness()
{
    static Harness* h = new Harness;
    return *h;
}

uint16_t word_at(const uint8_t* data, size_t size, size_t offset)
{
    const uint8_t low = offset < size ? data[offset] : 0;
    const uint8_t high = offset + 1 < size ? data[offset + 1] : 0;
    return static_cast<uint16_t>(low | high << 8);
}

uint8_t mirror(uint8_t v)
{
    uint8_t m = 0;
    for (int bit = 0; bit < 8; ++bit) m = static_cast<uint8_t>((m << 1) | ((v >> bit) & 1));
    return m;
}

// The image's rows as the input holds them, bit 0 leftmost, and for coded
// reading what ends them.
enum class Stop { end_of_data, zero_length, bad_record };

struct ExpectedRows {
    std::vector<uint8_t> bytes;
    size_t rows = 0;
    Stop stop = Stop::end_of_data;
};

ExpectedRows raw_rows(const uint8_t* data, size_t size, uint16_t row_bytes)
{
    ExpectedRows e;
    if (size > kImageHeaderBytes) {
        e.rows = (size - kImageHeaderBytes) / row_bytes;
        e.bytes.assign(data + kImageHeaderBytes, data + kImageHeaderBytes + e.rows * row_bytes);
    }
    return e;
}

ExpectedRows coded_rows(const uint8_t* data, size_t size, uint16_t row_bytes)
{
    ExpectedRows e;
    std::vector<uint8_t> row(row_bytes);
    for (size_t at = kImageHeaderBytes;; at += kRecordPrefixBytes + word_at(data, size, at)) {
        if (at + kRecordPrefixBytes > size) return e;
        const uint16_t length = word_at(data, size, at);
        if (length == 0) {
            e.stop = Stop::zero_length;
            return e;
        }
        e.stop = Stop::bad_record;
        if (length > kRecordDataRoom || size - at - kRecordPrefixBytes < length) return e;
        const uint16_t bits = mh_decode_line(data + at + kRecordPrefixBytes, length, row.data(), row_bytes);
        if (bits % 8 != 0 || bits / 8 != row_bytes) return e;
        for (uint8_t b : row) e.bytes.push_back(mirror(b));
        ++e.rows;
        e.stop = Stop::end_of_data;
    }
}

// Whether the load's coded read of the first buffer succeeds: a record
// that cannot be read fails it when it comes before the buffer is full, the
// end of the data when it comes before any row.
bool load_succeeds(const ExpectedRows& e, uint16_t capacity)
{
    return e.rows >= capacity || e.stop == Stop::zero_length || (e.stop == Stop::end_of_data && e.rows > 0);
}

// The invariants of the open image, and its window's rows against the rows
// of the input.
void check_window(const ExpectedRows& expected)
{
    const ImageState& s = image_state;
    const uint16_t row_bytes = s.header.row_bytes;
    FUZZ_CHECK(s.left_byte < row_bytes);
    FUZZ_CHECK(s.rows_held <= s.capacity);
    FUZZ_CHECK(s.at_end == kAtEnd || s.at_end == 0);
    FUZZ_CHECK(s.at_end == kAtEnd || s.rows_held == s.capacity);
    FUZZ_CHECK(size_t{s.rows_dropped} + s.rows_held <= expected.rows);
    const size_t offset = size_t{s.rows_dropped} * row_bytes;
    const size_t held = size_t{s.rows_held} * row_bytes;
    FUZZ_CHECK(held == 0 || std::memcmp(s.row_buffer, expected.bytes.data() + offset, held) == 0);
    static const uint8_t zeros[kRowBufferBytes] = {};
    FUZZ_CHECK(s.at_end != kAtEnd || std::memcmp(s.row_buffer + held, zeros, kRowBufferBytes - held) == 0);
}

// The frame: the cursor home, then 1999 characters of the window, rows
// past the buffer and bytes past the row shown as empty and blank.
void check_redraw()
{
    ScriptConsole& console = harness().console;
    console.clear_output();
    console.capture(true);
    show_screen();
    console.capture(false);
    const std::string& frame = console.screen();
    FUZZ_CHECK(frame.size() == 3 + kScreenCharacters && frame.compare(0, 3, "\x1b[H") == 0);
    const ImageState& s = image_state;
    for (int at = 0; at < kScreenCharacters; ++at) {
        const uint32_t row = s.top_row + at / 80u;
        const uint32_t byte = s.left_byte + at % 80u / 8;
        char want = ' ';
        if (byte < s.header.row_bytes) {
            const uint8_t value = row < s.capacity ? s.row_buffer[row * s.header.row_bytes + byte] : 0;
            want = (value >> (at % 8)) & 1 ? 'X' : '.';
        }
        FUZZ_CHECK(frame[3 + at] == want);
    }
}

// One search of the top: when it finds ink the window starts at that byte.
// False when the viewer would go back to its file name prompt.
bool locate()
{
    if (locate_top() != LocateResult::found) return false;
    const ImageState& s = image_state;
    const bool on_ink = s.top_row < s.capacity && s.left_byte < s.header.row_bytes &&
                        s.row_buffer[size_t{s.top_row} * s.header.row_bytes + s.left_byte] != 0;
    if (!on_ink) fuzz_failure(__FILE__, __LINE__, "the search stops on ink");
    return on_ink;
}

void view(const uint8_t* data, size_t size, const ExpectedRows& expected)
{
    check_window(expected);
    if (word_at(data, size, kScriptStart) & 1) {
        if (!locate()) return;
        check_window(expected);
    }
    for (size_t at = kScriptStart + 1; at < kMovesEnd && at < size; ++at) {
        const uint8_t op = data[at];
        if (at > kScriptStart + 1 && op == 0) break;
        const uint16_t step = static_cast<uint16_t>(1 + op / 8 * 3);
        Move move = Move::none;
        switch (op % 8) {
        case 0: move = scroll_left(); break;
        case 1: move = scroll_right(); break;
        case 2: move = scroll_up(); break;
        case 3: move = scroll_down(); break;
        case 4: swap_steps(); break;
        case 5: view_steps.x_step = step; break;
        case 6: view_steps.y_step = step; break;
        default: move = locate() ? Move::redraw : Move::refill_failed; break;
        }
        if (move == Move::refill_failed) return;
        check_window(expected);
    }
    check_redraw();
}

void check_image(const uint8_t* data, size_t size, bool coded)
{
    if (coded) {
        unsetenv("LINE_CODEC");
        install_line_codec(nullptr);
    } else {
        setenv("LINE_CODEC", "off", 1);
    }
    if (image_state.handle != kNoHandle) dos_close(image_state.handle);
    image_state = ImageState{};
    view_steps = ViewSteps{};
    std::strcpy(image_state.file_name, harness().file.name());

    const bool loaded = image_open_file();
    const uint16_t row_bytes = word_at(data, size, 8);
    const bool room = row_bytes != 0 && row_bytes <= kRowBufferBytes;
    if (!room) {
        FUZZ_CHECK(!loaded);
        return;
    }
    const ExpectedRows expected = coded ? coded_rows(data, size, row_bytes) : raw_rows(data, size, row_bytes);
    const uint16_t capacity = static_cast<uint16_t>(kRowBufferBytes / row_bytes);
    FUZZ_CHECK(loaded == (!coded || load_succeeds(expected, capacity)));
    if (!loaded) return;
    FUZZ_CHECK(image_state.capacity == capacity);
    FUZZ_CHECK(image_state.rows_held == (expected.rows < capacity ? expected.rows : capacity));
    view(data, size, expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!harness().file.set(data, size)) return 0;
    check_image(data, size, word_at(data, size, kScriptStart) & 2);
    if (image_state.handle != kNoHandle) dos_close(image_state.handle);
    image_state.handle = kNoHandle;
    return 0;
}
