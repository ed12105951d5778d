/*
 * Runs a program on a pseudo-terminal so that a test can type, read the screen, send signals and
 * compare terminal settings. start() comes first and serves one child per session. Output is
 * fetched only inside calls that wait or read, through read_some(), which appends to output_;
 * wait_for() and take_output() keep separate positions in that text, so neither takes anything
 * from the other. The child's end is likewise noticed only when reap() runs. The parent keeps the
 * slave end open, so the settings can still be read once the child is gone.
 */
#include "tests/support/pty_session.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, since poll() takes a negative timeout as waiting forever.
int remaining_ms(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

std::string variable_name(const std::string& entry)
{
    return entry.substr(0, entry.find('='));
}

// The old entry is dropped before the new one is added, so a name changed twice keeps its last
// value. "LANG=C.UTF-8" replaces LANG; a bare "LANG" only removes it.
std::vector<std::string> child_environment(const std::vector<std::string>& changes)
{
    std::vector<std::string> result;
    for (char** p = environ; *p != nullptr; ++p) result.emplace_back(*p);
    for (const std::string& change : changes) {
        const std::string name = variable_name(change);
        std::erase_if(result, [&](const std::string& entry) { return variable_name(entry) == name; });
        if (change.find('=') != std::string::npos) result.push_back(change);
    }
    return result;
}

// The pointers lead into the strings themselves, so the vector must outlive them unchanged.
// execve() needs the closing null.
std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> result;
    for (std::string& s : strings) result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// In the child between fork and exec: async-signal-safe calls only.
[[noreturn]] void run_child(int slave, const char* program, char** argv, char** envp, const char* directory)
{
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(slave, STDIN_FILENO);
    ::dup2(slave, STDOUT_FILENO);
    ::dup2(slave, STDERR_FILENO);
    // Exec resets caught signals by itself, but ignored ones and the blocked mask carry over.
    // Without this, a SIGHUP ignored by the test runner would be ignored by the program too.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) ::sigaction(signal_number, &action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // An empty directory means staying in the current one.
    if (directory[0] != '\0' && ::chdir(directory) < 0) ::_exit(127);
    ::execve(program, argv, envp);
    ::_exit(127);
}

}  // namespace

PtySession::~PtySession()
{
    // The kill comes first because reap(0) blocks until the child has ended.
    if (pid_ > 0 && !exited_) {
        ::kill(pid_, SIGKILL);
        reap(0);
    }
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
}

bool PtySession::start(const Options& options)
{
    // pid_ stays set after the child's end, so a session cannot be started again.
    if (pid_ > 0) return false;
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) < 0 || ::unlockpt(master_) < 0) return false;
    char name[128];
    if (::ptsname_r(master_, name, sizeof name) != 0) return false;
    // Close-on-exec keeps this descriptor out of the program; the dup2 copies on 0 to 2 do not
    // inherit the flag.
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) return false;
    winsize size = {};
    size.ws_col = static_cast<unsigned short>(options.columns);
    size.ws_row = static_cast<unsigned short>(options.rows);
    if (::ioctl(slave_, TIOCSWINSZ, &size) < 0) return false;
    // Taken before the fork, while the program cannot yet have changed anything.
    if (::tcgetattr(slave_, &before_) < 0) return false;

    // The argument and environment lists are built before the fork because allocating memory is
    // not allowed in the child.
    std::vector<std::string> arguments{options.program};
    arguments.insert(arguments.end(), options.args.begin(), options.args.end());
    std::vector<std::string> environment = child_environment(options.env);
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(environment);

    pid_ = ::fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) run_child(slave_, options.program.c_str(), argv.data(), envp.data(), options.directory.c_str());
    return true;
}

bool PtySession::send(std::string_view bytes)
{
    if (master_ < 0) return false;
    while (!bytes.empty()) {
        const ssize_t put = ::write(master_, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        // A write may take only part of the bytes; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<size_t>(put));
    }
    return true;
}

bool PtySession::read_some(int timeout_ms)
{
    if (master_ < 0) return false;
    pollfd ready = {master_, POLLIN, 0};
    int polled;
    do {
        polled = ::poll(&ready, 1, timeout_ms);
    } while (polled < 0 && errno == EINTR);
    // False covers a timeout, a hang-up without data and an error alike, so callers use their
    // deadline or exited_ to tell when to stop.
    if (polled <= 0 || (ready.revents & POLLIN) == 0) return false;
    char buffer[4096];
    ssize_t got;
    do {
        got = ::read(master_, buffer, sizeof buffer);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return false;
    output_.append(buffer, static_cast<size_t>(got));
    return true;
}

bool PtySession::wait_for(std::string_view text, int timeout_ms)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Searching again from matched_, not from the newest bytes, finds a text split over two
        // reads, such as "FO" then "NT". After a match the position moves past it, so waiting for
        // the same text again needs a new occurrence.
        const size_t found = output_.find(text, matched_);
        if (found != std::string::npos) {
            matched_ = found + text.size();
            return true;
        }
        if (exited_ && !read_some(0)) return false;  // nothing more will come
        const int left = remaining_ms(deadline);
        if (left == 0) return false;
        // Waiting in slices of at most 20 ms lets reap() notice an ended child long before the
        // deadline.
        if (!read_some(left < 20 ? left : 20)) {
            reap(WNOHANG);
            // After hang_up() read_some() returns at once; the sleep keeps this from spinning.
            if (master_ < 0) ::usleep(2000);
        }
    }
}

std::string PtySession::read_until_quiet(int quiet_ms, int timeout_ms)
{
    // Gives only what arrives during this call. matched_ is left alone, so a later wait_for() can
    // still find text in it.
    const size_t from = output_.size();
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const int left = remaining_ms(deadline);
        if (left == 0 || !read_some(quiet_ms < left ? quiet_ms : left)) break;
    }
    return output_.substr(from);
}

std::string PtySession::take_output()
{
    std::string part = output_.substr(taken_);
    taken_ = output_.size();
    return part;
}

// With 0 this blocks until the child ends, with WNOHANG it only looks. The status can be collected
// just once, so it is kept in status_ and later calls return early.
void PtySession::reap(int options)
{
    if (pid_ <= 0 || exited_) return;
    int status = 0;
    pid_t got;
    do {
        got = ::waitpid(pid_, &status, options);
    } while (got < 0 && errno == EINTR);
    if (got != pid_) return;
    exited_ = true;
    if (WIFSIGNALED(status)) {
        end_signal_ = WTERMSIG(status);
        status_ = 128 + end_signal_;
    } else {
        status_ = WEXITSTATUS(status);
    }
}

int PtySession::wait_exit(int timeout_ms)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        reap(WNOHANG);
        if (exited_) {
            // Output written just before the end may still sit in the terminal; it is drained
            // before the status is given.
            while (read_some(0)) {
            }
            return status_;
        }
        const int left = remaining_ms(deadline);
        // On a timeout the child keeps running and can be waited for again; the destructor kills
        // it at the latest.
        if (left == 0) return -1;
        // The terminal gives no wake-up for the child's end: look again
        // every few milliseconds.
        if (!read_some(left < 5 ? left : 5) && master_ < 0) ::usleep(2000);
    }
}

bool PtySession::send_signal(int signal_number)
{
    if (pid_ <= 0) return false;
    // Once the child is reaped its process number may be reused, so an ended child is never
    // signalled.
    reap(WNOHANG);
    if (exited_) return false;
    return ::kill(pid_, signal_number) == 0;
}

namespace {

// A file that cannot be opened gives an empty text.
std::string proc_file(pid_t pid, const char* name)
{
    std::string text;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/%s", static_cast<int>(pid), name);
    if (FILE* f = std::fopen(path, "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// The two fields hold the signals pending for the thread and for the whole process, as hexadecimal
// masks in which signal n is bit n - 1: SIGTERM (15) is 0x4000.
bool pending(const std::string& status, int signal_number)
{
    for (const char* field : {"SigPnd:", "ShdPnd:"}) {
        const size_t at = status.find(field);
        if (at == std::string::npos) continue;
        const unsigned long long mask = std::strtoull(status.c_str() + at + std::strlen(field), nullptr, 16);
        if (mask >> (signal_number - 1) & 1) return true;
    }
    return false;
}

}  // namespace

// Takes the signal as handled once the program sleeps and the signal is no longer pending,
// checking about every millisecond.
bool PtySession::signal_handled(int signal_number, int timeout_ms) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        const std::string stat = proc_file(pid_, "stat");
        // The program name stands in parentheses and may itself contain one, so the last ")"
        // counts: in "12 (a) b) S 1" the state is the S two places after it.
        const size_t close = stat.rfind(')');
        const char state = close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
        if (state == 'S' && !pending(proc_file(pid_, "status"), signal_number)) return true;
        ::usleep(1000);
    }
    return false;
}

// Closing the only master end hangs up the terminal, as a lost connection would. Output read so
// far stays, but send() and read_some() return false from here on.
void PtySession::hang_up()
{
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

bool PtySession::settings_now(termios& now) const
{
    return slave_ >= 0 && ::tcgetattr(slave_, &now) == 0;
}

bool PtySession::change_settings(const termios& mode)
{
    return slave_ >= 0 && ::tcsetattr(slave_, TCSANOW, &mode) == 0;
}

bool PtySession::settings_restored() const
{
    // Settings that cannot be read count as not restored.
    termios now = {};
    return settings_now(now) && termios_difference(before_, now).empty();
}

// Gives one line per differing field and an empty text when all compared fields agree. Flags and
// speeds are shown in octal, control characters in decimal.
std::string termios_difference(const termios& expected, const termios& actual)
{
    std::string result;
    char line[160];
    auto flag = [&](const char* name, unsigned long want, unsigned long got) {
        if (want == got) return;
        std::snprintf(line, sizeof line, "%s: expected %#lo, got %#lo\n", name, want, got);
        result += line;
    };
    flag("c_iflag", expected.c_iflag, actual.c_iflag);
    flag("c_oflag", expected.c_oflag, actual.c_oflag);
    flag("c_cflag", expected.c_cflag, actual.c_cflag);
    flag("c_lflag", expected.c_lflag, actual.c_lflag);
    flag("input speed", cfgetispeed(&expected), cfgetispeed(&actual));
    flag("output speed", cfgetospeed(&expected), cfgetospeed(&actual));
    for (int i = 0; i < NCCS; ++i) {
        if (expected.c_cc[i] == actual.c_cc[i]) continue;
        std::snprintf(line, sizeof line, "c_cc[%d]: expected %u, got %u\n", i, expected.c_cc[i], actual.c_cc[i]);
        result += line;
    }
    return result;
}
