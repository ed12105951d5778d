#include "imageview/view.h"

#include "console/console.h"
#include "imageview/image_file.h"
#include "platform/dos_console.h"

ViewSteps view_steps;

namespace {

constexpr char kClearScreen[] = "\x1b[2J\n\n\n\n\n";
constexpr char kCursorHome[] = "\x1b[H";
constexpr char kUnableToLoad[] = "\r\n\n\nUNABLE TO LOAD IMAGE\r\n\n\n";
constexpr char kUnableToFind[] = "\r\n\n\nUNABLE TO FIND IMAGE\r\n\n\n";
constexpr char kLocateQuestion[] = "\r\n\nLOCATE TOP OF IMAGE ? (Y/N) : ";
constexpr char kXStepPrompt[] =
    "\r\n\n\nUSE LEFT/RIGHT ARROW KEYS FOR HORIZONTAL SCROLLING\r\n\nSPECIFY X-INCREMENT IN BYTES : ";
constexpr char kYStepPrompt[] =
    "\r\n\n\nUSE UP/DOWN ARROW KEYS FOR VERTICAL SCROLLING\r\n\nSPECIFY Y-INCREMENT IN BITS  : ";
constexpr char kStartPrompt[] =
    "\r\n\n\nUSE ANY KEY TO BEGIN VIEWING\r\n\nUSE ESC TO TERMINATE VIEWING\r\n\n";
constexpr char kEndOfViewing[] = "\x1b[2J\n\n\nUSE CONTROL-C TO EXIT PROGRAM, OR";

constexpr uint8_t kUpperCase = static_cast<uint8_t>(~0x20);

Move swap_for_home()
{
    swap_steps();
    return Move::none;
}

struct ViewingKey {
    uint8_t code;
    Move (*act)();
};

constexpr ViewingKey kViewingKeys[] = {
    {kKeyLeft, scroll_left}, {kKeyRight, scroll_right}, {kKeyUp, scroll_up},
    {kKeyDown, scroll_down}, {kKeyHome, swap_for_home},
};

// Writes the step prompt until the entry is accepted; 0 keeps the step.
void ask_step(const char* prompt, uint16_t* step)
{
    TwoDigits entry;
    do {
        print_screen(prompt);
    } while (!read_two_digits(&entry));
    char digits[2];
    const uint8_t value = two_digits_value(entry, digits);
    if (value != 0) *step = value;
}

// The locate question: false when the search failed (its message written).
bool locate_if_asked()
{
    for (;;) {
        print_screen(kLocateQuestion);
        const uint8_t answer = dos_read_key_echo() & kUpperCase;
        if (answer == 'N') return true;
        if (answer != 'Y') continue;
        switch (locate_top()) {
        case LocateResult::found:
            return true;
        case LocateResult::data_ended:
            print_screen(kUnableToFind);
            return false;
        case LocateResult::refill_failed:
            print_screen(kUnableToLoad);
            return false;
        }
    }
}

// The start wait and the viewing; the chosen steps back in force after
// Escape. False when a refill failed.
bool start_and_view()
{
    print_screen(kStartPrompt);
    bool viewed = true;
    if (dos_read_key_raw() != kKeyEscape) {
        show_screen();
        viewed = view_image() == ViewEnd::escape;
    }
    if (!viewed) return false;
    if (view_steps.alt_x_step != 1 || view_steps.alt_y_step != 1) swap_steps();
    print_screen(kEndOfViewing);
    return true;
}

}  // namespace

void show_screen()
{
    const ImageState& s = image_state;
    const uint16_t row_bytes = s.header.row_bytes;
    print_screen(kCursorHome);
    int written = 0;
    for (int i = 0; i < kScreenRows; ++i) {
        const uint32_t row = uint32_t{s.top_row} + i;
        const uint8_t* bytes = row < s.capacity ? image_row(static_cast<uint16_t>(row)) : nullptr;
        for (uint32_t j = s.left_byte; j < uint32_t{s.left_byte} + kScreenBytes; ++j) {
            const uint8_t byte = bytes != nullptr && j < row_bytes ? bytes[j] : 0;
            for (int bit = 0; bit < 8; ++bit) {
                const uint8_t c = j >= row_bytes ? ' ' : (byte >> bit) & 1 ? 'X' : '.';
                dos_write_char(c);
                if (++written == kScreenCharacters) return;
            }
        }
    }
}

void swap_steps()
{
    ViewSteps& v = view_steps;
    const uint16_t x = v.x_step;
    const uint16_t y = v.y_step;
    v.x_step = v.alt_x_step;
    v.y_step = v.alt_y_step;
    v.alt_x_step = static_cast<uint8_t>(x);
    v.alt_y_step = static_cast<uint8_t>(y);
}

LocateResult locate_top()
{
    ImageState& s = image_state;
    for (;;) {
        const uint8_t* row = s.top_row < s.capacity ? image_row(s.top_row) : nullptr;
        for (; s.left_byte < s.header.row_bytes; ++s.left_byte)
            if (row != nullptr && row[s.left_byte] != 0) return LocateResult::found;
        s.left_byte = 0;
        ++s.top_row;
        if (uint32_t{s.top_row} + kScreenRows < s.rows_held) continue;
        if (s.at_end == kAtEnd) return LocateResult::data_ended;
        if (!image_refill()) return LocateResult::refill_failed;
    }
}

Move scroll_left()
{
    ImageState& s = image_state;
    const uint32_t left = uint32_t{s.left_byte} + view_steps.x_step;
    if (left >= s.header.row_bytes) return Move::none;
    s.left_byte = static_cast<uint16_t>(left);
    return Move::redraw;
}

Move scroll_right()
{
    ImageState& s = image_state;
    if (view_steps.x_step > s.left_byte) return Move::none;
    s.left_byte = static_cast<uint16_t>(s.left_byte - view_steps.x_step);
    return Move::redraw;
}

Move scroll_up()
{
    ImageState& s = image_state;
    const uint32_t step = view_steps.y_step;
    // Counted wide: near a row_count of 65535 a 16-bit sum would wrap and let
    // the window past the image.
    if (uint32_t{s.rows_dropped} + s.top_row + step >= s.header.row_count) return Move::none;
    if (s.rows_held < uint32_t{s.top_row} + step + kScreenRows) {
        if (s.at_end == kAtEnd) return Move::none;
        // After the refill the window starts at row y_step; it must fit.
        if (step + kScreenRows > s.capacity) return Move::none;
        if (!image_refill()) return Move::refill_failed;
    }
    s.top_row = static_cast<uint16_t>(s.top_row + step);
    return Move::redraw;
}

Move scroll_down()
{
    ImageState& s = image_state;
    if (view_steps.y_step > s.top_row) return Move::none;
    s.top_row = static_cast<uint16_t>(s.top_row - view_steps.y_step);
    return Move::redraw;
}

Move viewing_key(uint8_t code)
{
    for (const ViewingKey& key : kViewingKeys)
        if (key.code == code) return key.act();
    return Move::none;
}

ViewEnd view_image()
{
    for (;;) {
        const uint8_t key = dos_read_key_raw();
        if (key == kKeyEscape) return ViewEnd::escape;
        if (key != kKeyExtended) continue;
        switch (viewing_key(dos_read_key_raw())) {
        case Move::none:
            break;
        case Move::redraw:
            show_screen();
            break;
        case Move::refill_failed:
            print_screen(kUnableToLoad);
            return ViewEnd::refill_failed;
        }
    }
}

void imageview_dialogue()
{
    print_screen(kClearScreen);
    for (;;) {
        while (!image_load()) print_screen(kUnableToLoad);
        if (!locate_if_asked()) continue;
        do {
            ask_step(kXStepPrompt, &view_steps.x_step);
            ask_step(kYStepPrompt, &view_steps.y_step);
        } while (start_and_view());
    }
}
