// Running the built ocrpage as a user does: arguments on a command line,
// pages and outputs as files in a folder of the test's own, the exit
// status and both output streams kept.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/paths.h"

struct CliOutcome {
    int status;
    std::string out;
    std::string err;
};

inline std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class OcrpageRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One folder a test process: ctest runs the cases side by side.
        dir_ = binary_path("ocrpage-run-" + std::to_string(getpid()));
        mkdir(dir_.c_str(), 0777);
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    std::string font() const { return source_path("samples/ocr-b.fnt"); }

    CliOutcome run(const std::string& args) const
    {
        const std::string command = binary_path("tools/ocrpage/ocrpage") + " " + args + " >" + path("out") +
                                    " 2>" + path("err");
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(path("out")), slurp(path("err"))};
    }

    void write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }

    std::string dir_;
};

// The number that follows `key` (a quoted name and its colon, as the JSON
// writes them) at its first place at or after `from`; NaN when absent.
inline double json_number_after(const std::string& json, const std::string& key, size_t from = 0)
{
    const size_t at = json.find(key, from);
    if (at == std::string::npos) return std::nan("");
    return std::strtod(json.c_str() + at + key.size(), nullptr);
}

inline int occurrences(const std::string& s, const std::string& what)
{
    int n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size())) ++n;
    return n;
}
