// The built programs on pipes: keys on stdin ending in the end of input, the
// screen from stdout, the exit status as a shell gives it. A program still
// running after the hang guard is killed and reported as hanging.
#pragma once

#include <string>
#include <vector>

struct PipeRun {
    int status = -1;        // exit code, or 128 + n after signal n
    bool hung = false;      // still running at the hang guard, then killed
    std::string screen;
};

// Runs `program` in `directory` with `keys` on stdin; env entries are
// "NAME=value" (set) or "NAME" (removed).
PipeRun run_on_pipe(const std::string& program, const std::string& keys, const std::string& directory,
                    const std::vector<std::string>& env = {});

inline std::string fonteval_program() { return std::string(OCRWORK_BINARY_DIR) + "/fonteval/fonteval"; }
inline std::string imageview_program() { return std::string(OCRWORK_BINARY_DIR) + "/imageview/imageview"; }
