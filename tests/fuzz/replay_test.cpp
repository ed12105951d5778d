// A fuzz target in the ordinary suite: every seed of its corpus and every
// input kept from a finding is one test, run through the target's checks.
// FUZZ_TARGET names the target; its inputs lie in corpus/<target>/ and
// regression/<target>/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tests/support/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

void fuzz_failure(const char* file, int line, const char* condition)
{
    ADD_FAILURE_AT(file, line) << "check failed: " << condition;
}

namespace {

// The empty input, which reaches every target too, is named by an empty
// path.
std::vector<std::string> inputs()
{
    std::vector<std::string> found{""};
    for (const char* kind : {"corpus", "regression"}) {
        const std::filesystem::path folder = source_path(std::string("tests/fuzz/") + kind + "/" + FUZZ_TARGET);
        if (!std::filesystem::is_directory(folder)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && name[0] != '.')
                found.push_back(std::string(kind) + "/" FUZZ_TARGET "/" + name);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

class Replay : public ::testing::TestWithParam<std::string> {};

TEST_P(Replay, PassesTheTargetsChecks)
{
    std::vector<char> bytes;
    if (!GetParam().empty()) {
        const std::string path = source_path("tests/fuzz/" + GetParam());
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string test_name(const ::testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param.empty() ? FUZZ_TARGET "_empty_input" : info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Inputs, Replay, ::testing::ValuesIn(inputs()), test_name);

}  // namespace
