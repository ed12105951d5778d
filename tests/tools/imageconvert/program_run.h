// Runs the built imageconvert in a scratch folder, as a user would: the
// exit status and what it wrote on standard error.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/tools/imageio/scratch_dir.h"
#include "tests/support/paths.h"

struct ProgramResult {
    int status;
    std::string error_text;
};

class ConvertProgramTest : public ScratchDir {
protected:
    // `arguments` as a shell would split them, run from the scratch folder.
    ProgramResult run(const std::string& arguments, const std::string& redirect = "")
    {
        const std::string command = "cd '" + dir_ + "' && '" + binary_path("tools/imageconvert/imageconvert") +
                                    "' " + arguments + " 2>'" + dir_ + "/.stderr' " + redirect;
        const int raw = std::system(command.c_str());
        ProgramResult r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir_ + "/.stderr")};
        std::filesystem::remove(dir_ + "/.stderr");
        return r;
    }
};
