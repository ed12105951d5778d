#include "platform/terminal_mode.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr char kShowCursor[] = "\x1b[?25h";

// What the restore needs, ready before any signal can come: a handler may
// only use async-signal-safe calls on prebuilt data.
struct TerminalModeState {
    bool entered = false;
    volatile sig_atomic_t raw = 0;
    volatile sig_atomic_t restore_owed = 0;  // something to put back
    volatile sig_atomic_t cursor_hidden = 0;  // a frame is being written
    int input_fd = -1;
    int output_fd = -1;
    bool output_terminal = false;
    termios saved = {};
    termios raw_mode = {};
};

TerminalModeState g_mode;

// Ends the program (stop, for the stop signal) by the signal's own default
// action, so that the parent sees the real cause.
constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGSEGV,
                                  SIGBUS,  SIGFPE,  SIGILL, SIGABRT, SIGXCPU, SIGXFSZ};

void write_restore_string()
{
    if (!g_mode.output_terminal || !g_mode.cursor_hidden) return;
    g_mode.cursor_hidden = 0;
    const char* at = kShowCursor;
    size_t left = sizeof kShowCursor - 1;
    while (left > 0) {
        const ssize_t put = ::write(g_mode.output_fd, at, left);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return;
        at += put;
        left -= static_cast<size_t>(put);
    }
}

// Async-signal-safe: write and tcsetattr only.
void restore_now()
{
    if (!g_mode.restore_owed) return;
    g_mode.restore_owed = 0;
    write_restore_string();
    if (g_mode.raw) {
        while (::tcsetattr(g_mode.input_fd, TCSANOW, &g_mode.saved) < 0 && errno == EINTR) {
        }
        g_mode.raw = 0;
    }
}

void ending_signal(int signal_number)
{
    const int saved_errno = errno;
    restore_now();
    // Installed with SA_RESETHAND and SA_NODEFER: the default action is in
    // place and the signal raised again ends the program here and now.
    ::raise(signal_number);
    errno = saved_errno;
}

void install(int signal_number, void (*handler)(int), int flags)
{
    struct sigaction old = {};
    if (::sigaction(signal_number, nullptr, &old) < 0) return;
    // A signal ignored by whoever started the program (nohup) stays ignored.
    if (old.sa_handler == SIG_IGN) return;
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    ::sigaction(signal_number, &action, nullptr);
}

void stop_signal(int)
{
    const int saved_errno = errno;
    const bool was_raw = g_mode.raw != 0;
    restore_now();
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTSTP, &action, nullptr);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    ::raise(SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // stops here until continued
    action.sa_handler = stop_signal;
    ::sigaction(SIGTSTP, &action, nullptr);
    // Owed before the mode changes, so an ending signal in between restores.
    g_mode.restore_owed = 1;
    if (was_raw) {
        g_mode.raw = 1;
        if (::tcsetattr(g_mode.input_fd, TCSANOW, &g_mode.raw_mode) < 0) g_mode.raw = 0;
    }
    errno = saved_errno;
}

// After a stop that could not be caught, the shell may have put its own mode
// back; the program goes on in raw mode.
void continue_signal(int)
{
    const int saved_errno = errno;
    if (g_mode.raw) ::tcsetattr(g_mode.input_fd, TCSANOW, &g_mode.raw_mode);
    errno = saved_errno;
}

termios raw_from(const termios& saved)
{
    termios raw = saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

}  // namespace

bool terminal_mode_enter(int input_fd, int output_fd)
{
    if (g_mode.entered) return g_mode.raw != 0;
    g_mode.entered = true;
    g_mode.input_fd = input_fd;
    g_mode.output_fd = output_fd;
    g_mode.output_terminal = ::isatty(output_fd) == 1;
    const bool input_terminal = ::isatty(input_fd) == 1 && ::tcgetattr(input_fd, &g_mode.saved) == 0;
    if (!input_terminal && !g_mode.output_terminal) return false;

    if (input_terminal) g_mode.raw_mode = raw_from(g_mode.saved);
    g_mode.restore_owed = 1;
    // Handlers first: a signal between the mode change and their
    // installation would leave the terminal raw.
    for (int signal_number : kEndingSignals) install(signal_number, ending_signal, SA_RESETHAND | SA_NODEFER);
    if (input_terminal) {
        install(SIGTSTP, stop_signal, 0);
        install(SIGCONT, continue_signal, SA_RESTART);
        g_mode.raw = 1;
        int result;
        do {
            result = ::tcsetattr(input_fd, TCSANOW, &g_mode.raw_mode);
        } while (result < 0 && errno == EINTR);
        if (result < 0) g_mode.raw = 0;
    }
    return g_mode.raw != 0;
}

void terminal_mode_restore()
{
    if (!g_mode.entered) return;
    sigset_t all;
    sigset_t old;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &old);
    restore_now();
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

void terminal_mode_cursor_hidden(bool hidden)
{
    g_mode.cursor_hidden = hidden ? 1 : 0;
}

bool terminal_mode_raw()
{
    return g_mode.raw != 0;
}
