#include "platform/terminal_console.h"

#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include "platform/key_input.h"
#include "platform/printer_file.h"
#include "platform/screen_writer.h"
#include "platform/terminal_mode.h"
#include "platform/utf8_locale.h"

namespace {

constexpr int kInput = STDIN_FILENO;
constexpr int kScreen = STDOUT_FILENO;

// A flush this large is a frame (a whole screen, a page of a report): the
// cursor is hidden while the terminal draws it, so it does not run across.
constexpr size_t kFrameBytes = 512;
constexpr char kHideCursor[] = "\x1b[?25l";
constexpr char kShowCursor[] = "\x1b[?25h";

// Writes all the parts in one call when the system takes them so, retrying
// interrupted and partial writes. False when the screen is gone (a closed
// pipe, a hung-up terminal).
bool write_all(int fd, iovec* parts, int count)
{
    while (count > 0) {
        const ssize_t put = ::writev(fd, parts, count);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && errno == EAGAIN) {
            pollfd ready = {fd, POLLOUT, 0};
            ::poll(&ready, 1, -1);
            continue;
        }
        if (put <= 0) return false;
        size_t done = static_cast<size_t>(put);
        while (count > 0 && done >= parts->iov_len) {
            done -= parts->iov_len;
            ++parts;
            --count;
        }
        if (count > 0) {
            parts->iov_base = static_cast<char*>(parts->iov_base) + done;
            parts->iov_len -= done;
        }
    }
    return true;
}

iovec part(const char* data, size_t size)
{
    return {const_cast<char*>(data), size};
}

class TerminalConsole final : public ConsolePort {
public:
    void start()
    {
        const bool terminal = terminal_mode_enter(kInput, kScreen);
        screen_terminal_ = ::isatty(kScreen) == 1;
        const bool utf8 = utf8_locale();
        screen_.set_utf8(utf8);
        keys_.attach(kInput, terminal, utf8);
        std::atexit(at_exit);
    }

    int read_key() override
    {
        flush();
        const int key = keys_.read_key();
        // What the program writes in answer to the key is timed from here,
        // not from the flush before the wait.
        last_flush_ms_ = now_ms();
        last_look_ms_ = last_flush_ms_;
        look_due_ = false;
        return key;
    }

    void write_screen(uint8_t c) override
    {
        if (screen_.full()) flush_while_writing();
        screen_.put(c);
    }

    void write_printer(uint8_t c) override
    {
        if (printer_.full()) flush_while_writing();
        printer_.put(c);
        tell_printer_failure();
    }

    void flush() override
    {
        printer_.flush();
        tell_printer_failure();
        flush_screen();
    }

    // Asked after every character written. A Control-C is looked for when
    // a buffer fills, and every few dozen milliseconds of writing, so that
    // a report written slowly (between long computations) stops as soon as
    // one written at full speed; such a report is also shown as it grows.
    bool break_pending() override
    {
        if (!break_typed_ && look_due_) {
            look_due_ = false;
            last_look_ms_ = now_ms();
            if (keys_.gather_type_ahead()) break_typed_ = true;
        }
        if (!break_typed_ && ++writes_unchecked_ >= kWritesPerClockLook) {
            writes_unchecked_ = 0;
            const long now = now_ms();
            if (now - last_flush_ms_ >= kShowAfterMs) flush();
            if (now - last_look_ms_ >= kBreakLookMs) {
                last_look_ms_ = now;
                if (keys_.gather_type_ahead()) break_typed_ = true;
            }
        }
        const bool pending = break_typed_;
        break_typed_ = false;
        return pending;
    }

    [[noreturn]] void end_program(int status) override
    {
        finish();
        std::exit(status);
    }

    void finish()
    {
        flush();
        terminal_mode_restore();
    }

private:
    static void at_exit();

    void flush_screen()
    {
        if (screen_.empty()) return;
        if (screen_alive_) {
            const bool frame = screen_terminal_ && screen_.size() >= kFrameBytes;
            iovec parts[3] = {part(kHideCursor, sizeof kHideCursor - 1), part(screen_.data(), screen_.size()),
                              part(kShowCursor, sizeof kShowCursor - 1)};
            if (frame) terminal_mode_cursor_hidden(true);
            screen_alive_ = frame ? write_all(kScreen, parts, 3) : write_all(kScreen, parts + 1, 1);
            if (frame) terminal_mode_cursor_hidden(false);
        }
        screen_.drained();
        last_flush_ms_ = now_ms();
    }

    // A long text fills a buffer: out with it. The Control-C typed meanwhile
    // is looked for by the next break_pending(), which comes only while the
    // output watches the break; otherwise it stays a key for the next read.
    void flush_while_writing()
    {
        flush();
        look_due_ = true;
    }

    static long now_ms()
    {
        timespec now = {};
        ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
    }

    void tell_printer_failure()
    {
        if (!printer_.take_failure()) return;
        for (const char* p = kPrinterFailedText; *p != '\0'; ++p) write_screen(static_cast<uint8_t>(*p));
    }

    static constexpr int kWritesPerClockLook = 64;
    static constexpr long kBreakLookMs = 40;
    // Far longer than a screen takes to build, so a screen still goes out
    // in one write.
    static constexpr long kShowAfterMs = 100;

    ScreenWriter screen_;
    PrinterFile printer_;
    KeyInput keys_;
    bool break_typed_ = false;
    bool look_due_ = false;  // a buffer filled since the last look
    int writes_unchecked_ = 0;
    long last_look_ms_ = 0;
    long last_flush_ms_ = 0;
    bool screen_alive_ = true;
    bool screen_terminal_ = false;
};

TerminalConsole& the_console()
{
    static TerminalConsole console;
    return console;
}

void TerminalConsole::at_exit()
{
    the_console().finish();
}

}  // namespace

ConsolePort& terminal_console()
{
    static const bool started = [] {
        the_console().start();
        return true;
    }();
    (void)started;
    return the_console();
}
