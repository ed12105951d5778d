// What getopt_long found wrong, said the one way every tool says it.
#include <gtest/gtest.h>

#include <getopt.h>

#include <string>
#include <vector>

#include "cli/cli.h"

namespace {

// The first problem getopt_long reports for these arguments, in words.
std::string first_problem(std::vector<std::string> args)
{
    // The value 256 lies above every character code, so the long-only --help cannot be mistaken
    // for a short option letter.
    static const option kOptions[] = {{"output", required_argument, nullptr, 'o'},
                                      {"keep", no_argument, nullptr, 'k'},
                                      {"help", no_argument, nullptr, 256},
                                      {nullptr, 0, nullptr, 0}};
    args.insert(args.begin(), "tool");
    // The pointers lead into the strings of args, so args must not change from here on.
    // getopt_long may reorder the pointers, and the null at the end closes the list as in a real
    // argv.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    optind = 0;  // glibc: start over, as for a new program
    opterr = 0;
    // The leading colon in ":o:k" makes a missing value come back as ':' instead of '?', and
    // option_problem() is given that difference. In "-kz" the k passes and the loop goes on to the
    // z, which stops it.
    for (int c; (c = getopt_long(static_cast<int>(args.size()), argv.data(), ":o:k", kOptions, nullptr)) != -1;) {
        if (c == '?' || c == ':') return option_problem(c, argv.data());
    }
    return "";
}

TEST(OptionProblem, SaysWhichOptionAndWhatIsWrong)
{
    // An empty text means that the whole line was accepted: in the last case "x" is taken as the
    // value of --output.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--bogus=3", "a"}, "unknown option '--bogus'"},
        {{"-z"}, "unknown option '-z'"},
        {{"a", "-kz", "b"}, "unknown option '-z'"},
        {{"--keep", "-zk"}, "unknown option '-z'"},
        {{"a", "--output"}, "option '--output' needs a value"},
        {{"a", "-o"}, "option '-o' needs a value"},
        {{"-ko"}, "option '-o' needs a value"},
        {{"--help=yes"}, "option '--help' takes no value"},
        {{"--keep=1"}, "option '--keep' takes no value"},
        {{"-k", "--output", "x", "a"}, ""},
    };
    for (const auto& [args, problem] : cases) EXPECT_EQ(first_problem(args), problem) << args.front();
}

TEST(SystemReason, NameThenTheSystemsWords)
{
    EXPECT_EQ(system_reason("page.pbm", ENOENT), "page.pbm: No such file or directory");
    EXPECT_EQ(system_reason("standard output", ENOSPC), "standard output: No space left on device");
}

TEST(ProjectVersion, IsCMakes)
{
    EXPECT_STREQ(project_version(), OCRWORK_EXPECTED_VERSION);
}

}  // namespace
