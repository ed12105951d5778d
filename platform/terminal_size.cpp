#include "platform/terminal_size.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

}  // namespace

bool terminal_size(int fd, TerminalSize* size)
{
    winsize window = {};
    if (::isatty(fd) != 1 || ::ioctl(fd, TIOCGWINSZ, &window) != 0) return false;
    if (window.ws_col == 0 || window.ws_row == 0) return false;
    *size = {window.ws_col, window.ws_row};
    return true;
}

std::string small_terminal_notice(const char* program, TerminalSize size)
{
    if (size.columns >= kScreenColumns && size.rows >= kScreenRows) return "";
    return std::string(program) + ": this terminal is " + std::to_string(size.columns) + " x " +
           std::to_string(size.rows) + "; the screen needs " + std::to_string(kScreenColumns) + " x " +
           std::to_string(kScreenRows);
}

// Written before the console takes the terminal: the mode is still the
// user's, so a plain line end is a line end.
void tell_small_terminal(const char* program)
{
    TerminalSize size;
    if (!terminal_size(STDOUT_FILENO, &size)) return;
    const std::string notice = small_terminal_notice(program, size);
    if (!notice.empty()) std::fprintf(stderr, "%s\n", notice.c_str());
}
