// What every fuzz target needs: a console that answers from a script and
// keeps (or drops) what is written, one input file that the programs open by
// name, and a check that stops the fuzzer (or fails the replay test) with
// the condition that did not hold.
//
// A target is one LLVMFuzzerTestOneInput. Built with OCRWORK_FUZZ it is a
// libFuzzer program; in the ordinary build the same source is a GoogleTest
// that replays the seeds and the regression inputs (replay_test.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/console_port.h"

// Reports a check that did not hold: the fuzz build aborts (a finding), the
// replay build records a test failure and goes on.
void fuzz_failure(const char* file, int line, const char* condition);

// Returns from the calling function when the condition does not hold, so
// that nothing goes on from a state the check has found wrong.
#define FUZZ_CHECK(condition)                                  \
    do {                                                       \
        if (!(condition)) {                                    \
            fuzz_failure(__FILE__, __LINE__, #condition);      \
            return;                                            \
        }                                                      \
    } while (0)

struct ConsoleEnded {
    int status;
};

// Keys from a script; when it runs out the program ends as at the end of
// input (ConsoleEnded is thrown, the target catches it). Written bytes are
// kept only while capture is on, so a long report costs little.
class ScriptConsole : public ConsolePort {
public:
    ScriptConsole();
    ~ScriptConsole() override;

    void script(std::string keys);
    void capture(bool on) { capture_ = on; }
    size_t keys_left() const { return keys_.size() - next_; }
    const std::string& screen() const { return screen_; }
    const std::string& printer() const { return printer_; }
    void clear_output();

    int read_key() override;
    void write_screen(uint8_t c) override;
    void write_printer(uint8_t c) override;
    void flush() override {}
    bool break_pending() override { return false; }
    [[noreturn]] void end_program(int status) override;

private:
    std::string keys_;
    size_t next_ = 0;
    bool capture_ = false;
    std::string screen_;
    std::string printer_;
};

// One in-memory file holding the current input, reachable by a short name
// (under /proc/self/fd) that fits a file name buffer of 35 characters.
class InputFile {
public:
    InputFile();
    ~InputFile();
    // Replaces the file's contents; false when the file cannot be written.
    bool set(const uint8_t* data, size_t size);
    const char* name() const { return name_; }

private:
    int fd_ = -1;
    char name_[36] = {};
};

// The input as a stream for the readers that take a FILE (the empty input
// too, which fmemopen refuses). Closed by its destructor.
class InputStream {
public:
    InputStream(const uint8_t* data, size_t size);
    ~InputStream();
    InputStream(const InputStream&) = delete;
    InputStream& operator=(const InputStream&) = delete;
    FILE* get() const { return stream_; }

private:
    FILE* stream_ = nullptr;
};
