// The manual pages are made from the programs' --help at build time; a page
// that names other options than its program's --help, or another version,
// is out of step.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/packaging/programs.h"
#include "tests/support/paths.h"

namespace {

std::string read_all(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string output_of(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
    pclose(pipe);
    return out;
}

// Every long option named in the text: "--name" in --help, "\-\-name" in
// roff, where each "-" is written "\-".
std::set<std::string> long_options(const std::string& roff)
{
    // The escapes undone in one pass: "\-" is "-", the font changes "\fB"
    // and "\fR" are nothing.
    std::string text;
    for (size_t i = 0; i < roff.size(); ++i) {
        if (roff.compare(i, 2, "\\-") == 0) {
            text += '-';
            ++i;
        } else if (roff.compare(i, 3, "\\fB") == 0 || roff.compare(i, 3, "\\fR") == 0) {
            i += 2;
        } else {
            text += roff[i];
        }
    }
    std::set<std::string> names;
    const std::regex option("--[a-z][a-z-]*[a-z]");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
        names.insert(it->str());
    return names;
}

TEST(ManPages, InStepWithEachProgramsHelp)
{
    if (!std::filesystem::exists(OCRWORK_MAN_DIR)) GTEST_SKIP() << "built without help2man";
    for (const std::string& name : installed_programs()) {
        SCOPED_TRACE(name);
        const std::string page = read_all(std::string(OCRWORK_MAN_DIR) + "/" + name + ".1");
        ASSERT_FALSE(page.empty());
        // Built up in steps: "'" + std::string trips a false -Wrestrict in g++ 12.
        std::string command = "'";
        command += binary_path(built_program(name));
        command += "' --help";
        const std::string help = output_of(command);
        ASSERT_FALSE(help.empty());
        EXPECT_EQ(long_options(page), long_options(help));
        // The title line carries the package and version --version gives.
        EXPECT_NE(page.find("\"ocrwork " OCRWORK_EXPECTED_VERSION "\""), std::string::npos) << page.substr(0, 300);
        // The first line of --help becomes the synopsis.
        EXPECT_NE(page.find(".SH SYNOPSIS"), std::string::npos);
    }
}

}  // namespace
