// A program run in a pseudo-terminal, for end-to-end tests: start it in a
// terminal of a given size, type bytes at it, read what it shows, signal it,
// wait for its end, and look at the terminal's settings before and after.
//
//   PtySession session;
//   ASSERT_TRUE(session.start({.program = path, .env = {"LANG=C.UTF-8"}}));
//   ASSERT_TRUE(session.wait_for("FILENAME: "));
//   session.send("memo.mh\r");
//   std::string screen = session.read_until_quiet(120);
//   session.send("\x03");
//   EXPECT_EQ(session.wait_exit(), 130);
//   EXPECT_TRUE(session.settings_restored());
//
// 1. The parent keeps the terminal's slave side open for the whole session,
//    so the terminal (and its settings, as the child left them) outlives the
//    child: settings_now() after the end shows what the child restored, and
//    output written just before the end can still be read. hang_up() closes
//    the master side, which hangs the terminal up for the child (SIGHUP,
//    then end of input on every read).
// 2. The child is a session leader with the terminal as its controlling
//    terminal, stdin, stdout and stderr, started with default signal
//    actions and an empty signal mask.
// 3. Output is collected as it comes into output(); every wait keeps
//    reading, so a child that writes a lot never blocks on a full terminal.
// 4. All waits are bounded by their timeouts; a child still running when the
//    session is destroyed is killed (SIGKILL) and reaped.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <termios.h>
#include <vector>

class PtySession {
public:
    struct Options {
        std::string program;                  // path of the executable
        std::vector<std::string> args;        // arguments after argv[0]
        std::vector<std::string> env;         // "NAME=value" set, "NAME" removed; on top of this process's environment
        std::string directory;                // working directory; empty: this process's
        int columns = 80;
        int rows = 25;
    };

    PtySession() = default;
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;
    ~PtySession();

    // Opens the terminal, notes its settings (settings_before()) and starts
    // the program in it. False when the terminal cannot be had or the fork
    // fails; a program that cannot be executed ends with status 127.
    bool start(const Options& options);

    // Bytes to the program as typed at the terminal, in one write (looped on
    // partial writes). False when they cannot be written.
    bool send(std::string_view bytes);

    // Reads until text appears in the output after the end of the previous
    // match (or the start), or until timeout_ms. True when it appeared.
    bool wait_for(std::string_view text, int timeout_ms = 5000);

    // Reads until no output has come for quiet_ms, or until timeout_ms in
    // all. Gives the output that came during this call.
    std::string read_until_quiet(int quiet_ms = 100, int timeout_ms = 5000);

    // All output so far, and the output not yet taken (since the last call).
    const std::string& output() const { return output_; }
    std::string take_output();

    // Waits (reading output meanwhile) until the program ends; its status as
    // a shell gives it: the exit code, or 128 + n after signal n. -1 on
    // timeout (the program goes on running).
    int wait_exit(int timeout_ms = 5000);
    bool exited() const { return exited_; }
    // The signal that ended the program, 0 when it exited.
    int end_signal() const { return end_signal_; }

    // A signal to the program. False when it has ended or the call fails.
    bool send_signal(int signal_number);

    // Waits until the program has taken a signal sent to it and is waiting
    // again (no longer pending, the process asleep): a handler that changes
    // the terminal's mode for a moment has then changed it back.
    bool signal_handled(int signal_number, int timeout_ms = 2000) const;

    // Closes the master side: the terminal hangs up.
    void hang_up();

    // The terminal's settings just before the program started, and now
    // (false when the terminal has hung up).
    const termios& settings_before() const { return before_; }
    bool settings_now(termios& now) const;
    // Sets the terminal's settings from outside, as a shell does when it
    // takes the terminal back from a stopped job.
    bool change_settings(const termios& mode);
    // True when the settings now equal those before start in every flag,
    // control character and speed.
    bool settings_restored() const;

    pid_t pid() const { return pid_; }

private:
    // Reads what is there within timeout_ms; false when nothing came.
    bool read_some(int timeout_ms);
    void reap(int options);

    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = -1;
    int end_signal_ = 0;
    termios before_ = {};
    std::string output_;
    size_t matched_ = 0;
    size_t taken_ = 0;
};

// Compares two terminal settings field by field (flags, control characters,
// speeds); empty when equal, else a line for each difference, for messages.
std::string termios_difference(const termios& expected, const termios& actual);
