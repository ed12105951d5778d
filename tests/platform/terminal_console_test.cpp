// The terminal console end to end: console_probe run in a pseudo-terminal
// (and on pipes), as a user or a script runs the programs.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/support/pty_session.h"

namespace {

const std::string kReady = "READY\r\n";

struct PipeRun {
    int status = -1;
    std::string output;
};

// The probe with keys on a pipe ending in the end of input, and its screen
// on a pipe.
PipeRun run_command_on_pipe(std::vector<std::string> arguments, const std::string& keys,
                            const std::vector<std::string>& env = {}, const std::string& directory = {})
{
    PipeRun run;
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return run;
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        for (const std::string& e : env) {
            const size_t equals = e.find('=');
            if (equals == std::string::npos) {
                unsetenv(e.c_str());
            } else {
                setenv(e.substr(0, equals).c_str(), e.substr(equals + 1).c_str(), 1);
            }
        }
        if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    if (write(in[1], keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) run.status = -2;
    close(in[1]);
    char buffer[4096];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, static_cast<size_t>(got));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (run.status == -1) run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

PipeRun run_on_pipe(const std::vector<std::string>& args, const std::string& keys,
                    const std::vector<std::string>& env = {}, const std::string& directory = {})
{
    std::vector<std::string> arguments{CONSOLE_PROBE};
    arguments.insert(arguments.end(), args.begin(), args.end());
    return run_command_on_pipe(arguments, keys, env, directory);
}

class TempDirectory {
public:
    TempDirectory()
    {
        char name[] = "/tmp/console_probe_XXXXXX";
        if (mkdtemp(name) != nullptr) path_ = name;
    }
    ~TempDirectory()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::string contents(const std::string& name) const
    {
        std::ifstream in(file(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string path_;
};

size_t count_of(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// A probe in an 80 x 25 terminal, waiting for keys.
class ProbeTerminal : public ::testing::Test {
protected:
    void start(const std::string& mode, std::vector<std::string> args = {}, std::vector<std::string> env = {})
    {
        args.insert(args.begin(), mode);
        env.push_back("LANG=C.UTF-8");
        env.push_back("LC_ALL");
        // A sanitizer build would take the fatal signals for its own report.
        env.push_back("ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:allow_user_segv_handler=1");
        ASSERT_TRUE(session_.start({.program = CONSOLE_PROBE, .args = args, .env = env, .directory = directory_.path()}));
        ASSERT_TRUE(session_.wait_for(kReady)) << session_.output();
        session_.take_output();
    }

    // The output for these keys, once it has settled.
    std::string keys(const std::string& bytes, const std::string& expected_end)
    {
        EXPECT_TRUE(session_.send(bytes));
        EXPECT_TRUE(session_.wait_for(expected_end)) << session_.output();
        return session_.take_output();
    }

    void expect_restored()
    {
        termios now = {};
        ASSERT_TRUE(session_.settings_now(now));
        EXPECT_EQ(termios_difference(session_.settings_before(), now), "");
    }

    // Waits (bounded) until the terminal's settings satisfy the test.
    template <typename Test>
    bool settings_become(Test test)
    {
        for (int i = 0; i < 400; ++i) {
            termios now = {};
            if (session_.settings_now(now) && test(now)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    TempDirectory directory_;
    PtySession session_;
};

TEST_F(ProbeTerminal, RawModeWhileRunningAndTheSavedModeAfterANormalEnd)
{
    start("raw");
    termios now = {};
    ASSERT_TRUE(session_.settings_now(now));
    EXPECT_EQ(now.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(now.c_iflag & (IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT), 0u);
    EXPECT_EQ(now.c_oflag & OPOST, 0u);
    EXPECT_EQ(now.c_cc[VMIN], 1);
    EXPECT_EQ(now.c_cc[VTIME], 0);

    // One key at a time, no echo from the terminal, Control-C, Control-S and
    // Control-Z are keys.
    EXPECT_EQ(keys("a", "<97>"), "<97>");
    EXPECT_EQ(keys("\x03\x13\x1a", "<26>"), "<3><19><26>");
    EXPECT_EQ(keys("&", "<38>"), "<38>");
    EXPECT_EQ(session_.wait_exit(), 0);
    expect_restored();
}

TEST_F(ProbeTerminal, EchoReadShowsKeysButNotExtendedOnes)
{
    start("echo");
    EXPECT_EQ(keys("x", "<120>"), "x<120>");
    EXPECT_EQ(keys("\r", "<13>"), "\r<13>");
    EXPECT_EQ(keys("\x1b[A", "<72>"), "<0><72>");
    EXPECT_EQ(keys("\x7f", "<8>"), "\b<8>");
}

TEST_F(ProbeTerminal, ControlCAtABreakReadEndsWith130AndRestores)
{
    start("plain");
    EXPECT_EQ(keys("k", "<107>"), "<107>");
    ASSERT_TRUE(session_.send("\x03"));
    EXPECT_EQ(session_.wait_exit(), 130);
    EXPECT_EQ(session_.take_output(), "^C\r\n");
    expect_restored();
}

TEST_F(ProbeTerminal, EndProgramRestores)
{
    start("raw");
    ASSERT_TRUE(session_.send("*"));
    EXPECT_EQ(session_.wait_exit(), 7);
    expect_restored();
}

struct SignalCase {
    const char* name;
    int signal_number;
};

void PrintTo(const SignalCase& c, std::ostream* out)
{
    *out << "SIG" << c.name;
}

class ProbeSignal : public ProbeTerminal, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(ProbeSignal, RestoresAndEndsByTheSignal)
{
    start("raw");
    ASSERT_TRUE(session_.send_signal(GetParam().signal_number));
    EXPECT_EQ(session_.wait_exit(), 128 + GetParam().signal_number);
    EXPECT_EQ(session_.end_signal(), GetParam().signal_number);
    expect_restored();
}

INSTANTIATE_TEST_SUITE_P(Signals, ProbeSignal,
                         ::testing::Values(SignalCase{"INT", SIGINT}, SignalCase{"TERM", SIGTERM},
                                           SignalCase{"HUP", SIGHUP}, SignalCase{"QUIT", SIGQUIT}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProbeTerminal, FaultRestoresAndEndsBySegv)
{
    start("raw");
    ASSERT_TRUE(session_.send("!"));
    EXPECT_EQ(session_.wait_exit(), 128 + SIGSEGV);
    expect_restored();
}

TEST_F(ProbeTerminal, AbortRestoresAndEndsByAbrt)
{
    start("raw");
    ASSERT_TRUE(session_.send("@"));
    EXPECT_EQ(session_.wait_exit(), 128 + SIGABRT);
    expect_restored();
}

// After a stop the shell puts its own mode back; going on takes raw mode
// again. (The probe's process group has no shell to stop it for, so the
// kernel ignores the stop signal's default action: SIGTSTP restores and
// takes raw mode straight back, SIGSTOP really stops.)
TEST_F(ProbeTerminal, ContinueAfterAStopTakesRawModeAgain)
{
    start("raw");
    ASSERT_TRUE(session_.send_signal(SIGTSTP));
    // A key typed while the handler has the shell's mode back would echo.
    ASSERT_TRUE(session_.signal_handled(SIGTSTP));
    EXPECT_EQ(keys("a", "<97>"), "<97>");

    ASSERT_TRUE(session_.send_signal(SIGSTOP));
    ASSERT_TRUE(session_.change_settings(session_.settings_before()));
    ASSERT_TRUE(session_.send_signal(SIGCONT));
    EXPECT_TRUE(settings_become([](const termios& now) { return (now.c_lflag & (ICANON | ECHO)) == 0; }));
    EXPECT_EQ(keys("b", "<98>"), "<98>");
}

TEST_F(ProbeTerminal, HangUpEndsBySighup)
{
    start("raw");
    session_.hang_up();
    EXPECT_EQ(session_.wait_exit(), 128 + SIGHUP);
}

TEST_F(ProbeTerminal, HangUpWithHangupsIgnoredIsTheEndOfInput)
{
    start("raw", {"--ignore-hangup"});
    session_.hang_up();
    EXPECT_EQ(session_.wait_exit(), 0);
}

TEST_F(ProbeTerminal, LoneEscapeAfterASilence)
{
    start("raw");
    EXPECT_EQ(keys("\x1b", "<27>"), "<27>");
    EXPECT_EQ(keys("\x1b[A", "<72>"), "<0><72>");
    // The rest of a sequence that comes late is keys of its own.
    ASSERT_TRUE(session_.send("\x1b"));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(keys("[A", "<65>"), "<27><91><65>");
    EXPECT_EQ(keys("\x1b[1~\x1b[H", "<0><71><0><71>"), "<0><71><0><71>");
}

TEST_F(ProbeTerminal, Utf8KeysBecomeCp437)
{
    start("raw");
    EXPECT_EQ(keys("\xc3\xa9\xe2\x96\x88", "<219>"), "<130><219>");
}

// The probe's report is far longer than the terminal holds, so it is still
// writing when the Control-C comes.
TEST_F(ProbeTerminal, ControlCDuringALongReportEndsIt)
{
    start("plain");
    ASSERT_TRUE(session_.send("#"));
    ASSERT_TRUE(session_.wait_for("LINE 00100\r\n"));
    ASSERT_TRUE(session_.send("\x03"));
    EXPECT_EQ(session_.wait_exit(10000), 130);
    const std::string output = session_.take_output();
    EXPECT_EQ(output.find("DONE"), std::string::npos);
    EXPECT_EQ(output.substr(output.size() - 4), "^C\r\n");
    expect_restored();
}

// A report written slowly shows as it grows, and a Control-C stops it
// although no buffer ever fills.
TEST_F(ProbeTerminal, ControlCDuringASlowReportEndsIt)
{
    start("plain");
    ASSERT_TRUE(session_.send("$"));
    ASSERT_TRUE(session_.wait_for("SLOW 00002\r\n"));
    ASSERT_TRUE(session_.send("\x03"));
    EXPECT_EQ(session_.wait_exit(), 130);
    const std::string output = session_.take_output();
    EXPECT_EQ(output.find("SLOW DONE"), std::string::npos);
    EXPECT_EQ(output.substr(output.size() - 4), "^C\r\n");
    expect_restored();
}

TEST_F(ProbeTerminal, KeysTypedDuringALongReportAreKept)
{
    start("plain");
    ASSERT_TRUE(session_.send("#"));
    ASSERT_TRUE(session_.wait_for("LINE 00100\r\n"));
    ASSERT_TRUE(session_.send("xy\x1b[B"));
    ASSERT_TRUE(session_.wait_for("DONE\r\n", 10000));
    ASSERT_TRUE(session_.wait_for("<120><121><0><80>"));
}

// After a read without the break the output does not watch it: a Control-C
// typed during the report is the key 3 for the next read, in its place.
TEST_F(ProbeTerminal, ControlCDuringAReportAfterARawReadIsAKey)
{
    start("raw");
    ASSERT_TRUE(session_.send("#"));
    ASSERT_TRUE(session_.wait_for("LINE 00100\r\n"));
    ASSERT_TRUE(session_.send("x\x03y"));
    ASSERT_TRUE(session_.wait_for("DONE\r\n", 10000));
    ASSERT_TRUE(session_.wait_for("<120><3><121>")) << session_.output().substr(session_.output().rfind("DONE"));
    ASSERT_TRUE(session_.send("&"));
    EXPECT_EQ(session_.wait_exit(), 0);
}

TEST(ProbePipe, KeysAsTheyComeAndTheEndOfInputEndsWithZero)
{
    const PipeRun run = run_on_pipe({"plain"}, "ab\r\n\x1b[A\x1bx\x7f\x1b", {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, kReady + "<97><98><13><13><0><72><27><120><8><27>");
}

TEST(ProbePipe, ControlCAtABreakReadEndsWith130)
{
    const PipeRun run = run_on_pipe({"echo"}, "a\x03" "b");
    EXPECT_EQ(run.status, 130);
    EXPECT_EQ(run.output, kReady + "a<97>^C\r\n");
}

TEST(ProbePipe, ControlCAtARawReadIsAKey)
{
    const PipeRun run = run_on_pipe({"raw"}, "\x03");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, kReady + "<3>");
}

// On a pipe every key is typed ahead on purpose: a Control-C waiting there
// is a key for its prompt, not a break of the report before it.
TEST(ProbePipe, ControlCAfterALongReportWaitsForItsRead)
{
    const PipeRun run = run_on_pipe({"plain"}, "#\x03");
    EXPECT_EQ(run.status, 130);
    ASSERT_GE(run.output.size(), 10u);
    EXPECT_EQ(run.output.substr(run.output.size() - 10), "DONE\r\n^C\r\n");
}

// The frame goes out in one write: the echo of the key before it, the clear
// and home, 1999 blocks of three UTF-8 bytes and 24 line breaks. Watched
// with strace where it can trace; skipped elsewhere.
TEST(ProbePipe, AFrameGoesOutInOneWrite)
{
    TempDirectory directory;
    const std::string trace = directory.file("trace");
    const PipeRun run = run_command_on_pipe({"strace", "-qq", "-e", "trace=write,writev", "-o", trace, CONSOLE_PROBE, "raw"},
                                            "=", {"LC_ALL=C.UTF-8"});
    const std::string calls = directory.contents("trace");
    if (run.status != 0 || calls.find("writev(1") == std::string::npos) GTEST_SKIP() << "strace cannot trace here";
    const size_t frame = 4 + 7 + 1999 * 3 + 24 * 2;
    EXPECT_EQ(run.output.size(), kReady.size() + frame);
    EXPECT_NE(calls.find(") = " + std::to_string(frame) + "\n"), std::string::npos) << calls;
}

TEST(ProbePipe, Utf8OnlyOnAUtf8Locale)
{
    EXPECT_EQ(run_on_pipe({"raw"}, "\xc3\xa9", {"LC_ALL=C.UTF-8"}).output, kReady + "<130>");
    EXPECT_EQ(run_on_pipe({"raw"}, "\x82", {"LC_ALL=C", "LANG"}).output, kReady + "<130>");
}

TEST(ProbePrinter, AppendsToTheNamedFile)
{
    TempDirectory directory;
    std::ofstream(directory.file("out.prn"), std::ios::binary) << "BEFORE\r\n";
    const PipeRun run = run_on_pipe({"raw"}, "%%&", {"FONTEVAL_PRINTER=" + directory.file("out.prn")}, directory.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(directory.contents("out.prn"), "BEFORE\r\nPRINTED\r\nPRINTED\r\n");
    EXPECT_FALSE(std::filesystem::exists(directory.file("fonteval.prn")));
}

TEST(ProbePrinter, UnsetGoesToFontevalPrnInTheCurrentDirectory)
{
    TempDirectory directory;
    const PipeRun run = run_on_pipe({"raw"}, "%", {"FONTEVAL_PRINTER"}, directory.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(directory.contents("fonteval.prn"), "PRINTED\r\n");
}

TEST(ProbePrinter, NothingPrintedCreatesNoFile)
{
    TempDirectory directory;
    run_on_pipe({"raw"}, "ab", {"FONTEVAL_PRINTER"}, directory.path());
    EXPECT_FALSE(std::filesystem::exists(directory.file("fonteval.prn")));
}

TEST(ProbePrinter, ThatCannotBeOpenedIsReportedOnce)
{
    TempDirectory directory;
    const PipeRun run = run_on_pipe({"raw"}, "%%", {"FONTEVAL_PRINTER=" + directory.file("nodir/out.prn")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, kReady + "<37>\r\nPRINTER NOT AVAILABLE, PRINTING IS OFF\r\n<37>");
}

TEST(ProbePrinter, ThatCannotBeWrittenIsReportedOnce)
{
    const PipeRun run = run_on_pipe({"raw"}, "%%", {"FONTEVAL_PRINTER=/dev/full"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(count_of(run.output, "PRINTER NOT AVAILABLE, PRINTING IS OFF"), 1u);
}

}  // namespace
