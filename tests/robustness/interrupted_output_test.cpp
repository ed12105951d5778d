// A tool interrupted while its output is being written (SIGINT typed as
// Ctrl-C at its terminal, SIGTERM, SIGHUP by the terminal hanging up) ends
// by that signal, removes its temporary, and leaves the old output as it
// was. Each tool runs in a pseudo-terminal with stop_at_rename preloaded:
// it stops itself with every output written to its temporary, just before
// the first rename, and is signalled there.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/paths.h"
#include "tests/support/pty_session.h"

namespace {

constexpr const char* kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

struct Tool {
    const char* name;
    const char* program;                // under the build folder
    std::vector<std::string> args;      // "@" + name: that file in the scratch folder; "$" + path: under the sources
    std::vector<std::string> outputs;   // in the scratch folder, each there before with old bytes
    bool needs_face = false;
};

void PrintTo(const Tool& tool, std::ostream* out)
{
    *out << tool.name;
}

std::string slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The state letter of /proc/PID/stat: 'T' once the process has stopped.
char process_state(pid_t pid)
{
    const std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

// True when signal_number is pending for the process (its own or shared).
bool signal_pending(pid_t pid, int signal_number)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("ShdPnd:", 0) != 0 && line.rfind("SigPnd:", 0) != 0) continue;
        const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        if (mask >> (signal_number - 1) & 1) return true;
    }
    return false;
}

template <typename Condition>
bool wait_until(Condition condition, int timeout_ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class InterruptedOutput : public ::testing::TestWithParam<std::tuple<Tool, int>> {
protected:
    void SetUp() override
    {
        std::string name = (std::filesystem::temp_directory_path() / "interrupted-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        folder_ = name;
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(folder_)) found.push_back(e.path().filename());
        std::sort(found.begin(), found.end());
        return found;
    }

    std::filesystem::path folder_;
};

TEST_P(InterruptedOutput, RemovesItsTemporaryAndKeepsTheOldOutput)
{
    const auto& [tool, signal_number] = GetParam();
    if (tool.needs_face && !std::filesystem::exists(kFace)) GTEST_SKIP() << "no " << kFace;
    const std::string program = binary_path(tool.program);
    if (!std::filesystem::exists(program)) GTEST_SKIP() << tool.program << " is not built";

    {
        std::ofstream(folder_ / "text.txt") << "AB 12\n";
    }
    std::vector<std::string> args;
    for (const std::string& a : tool.args)
        args.push_back(a[0] == '@' ? (folder_ / a.substr(1)).string() : a[0] == '$' ? source_path(a.substr(1)) : a);
    for (const std::string& output : tool.outputs) std::ofstream(folder_ / output) << "old " << output;
    const std::vector<std::string> before = names();

    PtySession session;
    ASSERT_TRUE(session.start({.program = program,
                               .args = args,
                               .env = {"LD_PRELOAD=" + binary_path("tests/robustness/libstop_at_rename.so"),
                                       "ASAN_OPTIONS=verify_asan_link_order=0"},
                               .directory = folder_.string()}));
    ASSERT_TRUE(wait_until([&] { return process_state(session.pid()) == 'T'; }, 20000))
        << "the tool never came to rename its output: " << session.read_until_quiet(50, 200);
    // Stopped with its outputs written: one temporary beside each.
    EXPECT_EQ(names().size(), before.size() + tool.outputs.size());

    if (signal_number == SIGINT) {
        ASSERT_TRUE(session.send("\x03"));  // the terminal's interrupt character
        ASSERT_TRUE(wait_until([&] { return signal_pending(session.pid(), SIGINT); }, 5000));
        ASSERT_EQ(::kill(session.pid(), SIGCONT), 0);
    } else if (signal_number == SIGHUP) {
        session.hang_up();  // SIGHUP, then SIGCONT, to the terminal's session
    } else {
        ASSERT_TRUE(session.send_signal(signal_number));
        ASSERT_EQ(::kill(session.pid(), SIGCONT), 0);
    }
    EXPECT_EQ(session.wait_exit(20000), 128 + signal_number);
    EXPECT_EQ(names(), before);
    for (const std::string& output : tool.outputs) EXPECT_EQ(slurp(folder_ / output), "old " + output);
}

const Tool kTools[] = {
    {"imageconvert", "tests/robustness/imageconvert_preloadable", {"$samples/letter.pbm", "@out.png"}, {"out.png"}},
    {"textpage", "tools/textpage/textpage", {kFace, "@text.txt", "-o", "@out.png"}, {"out.png"}, true},
    {"fontbuild", "tools/fontbuild/fontbuild", {"-c", "65-70", kFace, "@out.fnt"}, {"out.fnt"}, true},
    {"fontreport", "tools/fontreport/fontreport", {"-c", "@pairs.csv", "-j", "@pairs.json", "$samples/sample.fnt"},
     {"pairs.csv", "pairs.json"}},
    {"ocrpage", "tests/robustness/ocrpage_preloadable", {"-o", "@page.txt", "$samples/ocr-b.fnt", "$samples/page-ocrb.png"},
     {"page.txt"}},
};

std::string case_name(const ::testing::TestParamInfo<std::tuple<Tool, int>>& info)
{
    const int s = std::get<1>(info.param);
    return std::string(std::get<0>(info.param).name) + (s == SIGINT ? "_SIGINT" : s == SIGTERM ? "_SIGTERM" : "_SIGHUP");
}

INSTANTIATE_TEST_SUITE_P(Tools, InterruptedOutput,
                         ::testing::Combine(::testing::ValuesIn(kTools), ::testing::Values(SIGINT, SIGTERM, SIGHUP)),
                         case_name);

}  // namespace
