// `cmake --install` into a folder of its own: every program in bin/ runs
// from there, each has its manual page, and the samples are beside them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/packaging/programs.h"
#include "tests/support/paths.h"
#include "tests/tools/imageio/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

class Install : public ScratchDir {
protected:
    // The command's exit status; its standard output in *out.
    int shell(const std::string& command, std::string* out = nullptr)
    {
        const int raw = std::system((command + " >'" + path(".out") + "' 2>&1").c_str());
        if (out != nullptr) *out = slurp(path(".out"));
        fs::remove(path(".out"));
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
};

TEST_F(Install, EveryProgramRunsFromTheInstall)
{
    const std::string root = path("root");
    std::string said;
    ASSERT_EQ(shell(std::string("'") + OCRWORK_CMAKE + "' --install '" + binary_path("") + "' --prefix '" + root + "'",
                    &said),
              0)
        << said;
    const std::vector<std::string> programs = installed_programs();
    ASSERT_FALSE(programs.empty());
    for (const std::string& name : programs) {
        SCOPED_TRACE(name);
        std::string version;
        EXPECT_EQ(shell("'" + root + "/bin/" + name + "' --version", &version), 0);
        EXPECT_EQ(version, name + " (ocrwork) " OCRWORK_EXPECTED_VERSION "\n");
        EXPECT_TRUE(!fs::exists(OCRWORK_MAN_DIR) || fs::is_regular_file(root + "/share/man/man1/" + name + ".1"));
    }
    // Nothing in bin/ that is not a program of ours (no test, no probe).
    size_t in_bin = 0;
    for (const auto& entry : fs::directory_iterator(root + "/bin")) {
        ++in_bin;
        EXPECT_NE(std::find(programs.begin(), programs.end(), entry.path().filename().string()), programs.end())
            << entry.path();
    }
    EXPECT_EQ(in_bin, programs.size());

    const std::string samples = root + "/share/ocrwork/samples/";
    for (const char* file : {"sample.fnt", "ocr-a.fnt", "ocr-b.fnt", "page.img", "letter.pbm", "page-ocrb.png"})
        EXPECT_TRUE(fs::is_regular_file(samples + file)) << file;
    EXPECT_FALSE(fs::exists(samples + "make_sample_font.py"));
    EXPECT_TRUE(fs::is_regular_file(root + "/share/doc/ocrwork/README.md"));

    // The completion offers the tool's own options.
    const std::string completion = root + "/share/bash-completion/completions/ocrpage";
    if (std::find(programs.begin(), programs.end(), "ocrpage") != programs.end()) {
        std::string offered;
        EXPECT_EQ(shell("bash -c 'source \"" + completion + "\"; COMP_WORDS=(\"" + root +
                            "/bin/ocrpage\" --le); COMP_CWORD=1; _ocrwork_tool \"" + root +
                            "/bin/ocrpage\"; printf \"%s\\n\" \"${COMPREPLY[@]}\"'",
                        &offered),
                  0);
        EXPECT_EQ(offered, "--learn\n");
    }

    // An installed tool on an installed sample, from another folder.
    if (std::find(programs.begin(), programs.end(), "imageconvert") != programs.end()) {
        EXPECT_EQ(shell("cd / && '" + root + "/bin/imageconvert' '" + samples + "page.img' '" + path("page.pbm") + "'",
                        &said),
                  0)
            << said;
        EXPECT_TRUE(fs::is_regular_file(path("page.pbm")));
    }
}

}  // namespace
