// An in-process console for dialogue tests: keys come from a script, the
// bytes the program writes to the screen and the printer are kept exactly as
// written. When the script runs out the program ends as at the end of input.
#pragma once

#include <cstdint>
#include <string>

#include "platform/console_port.h"

struct ProgramEnded {
    int status;
};

class FakeConsole : public ConsolePort {
public:
    // Installs itself as the console for its lifetime.
    explicit FakeConsole(std::string keys = {});
    ~FakeConsole() override;

    void add_keys(const std::string& keys) { keys_ += keys; }
    // Report a Control-C typed while writing, once `bytes` more screen bytes
    // have been written.
    void break_after(size_t bytes) { break_at_ = screen_.size() + bytes; }

    int read_key() override;
    void write_screen(uint8_t c) override { screen_.push_back(static_cast<char>(c)); }
    void write_printer(uint8_t c) override { printer_.push_back(static_cast<char>(c)); }
    void flush() override { ++flushes_; }
    bool break_pending() override;
    [[noreturn]] void end_program(int status) override { throw ProgramEnded{status}; }

    const std::string& screen() const { return screen_; }
    const std::string& printer() const { return printer_; }
    size_t keys_left() const { return keys_.size() - next_; }
    // The screen bytes written since the last call.
    std::string take_screen();

private:
    std::string keys_;
    size_t next_ = 0;
    std::string screen_;
    std::string printer_;
    size_t taken_ = 0;
    size_t break_at_ = SIZE_MAX;
    int flushes_ = 0;
};

// Runs a program entry that never returns until the fake ends it; gives the
// exit status.
template <typename Entry>
int run_until_end(Entry entry)
{
    try {
        entry();
    } catch (const ProgramEnded& ended) {
        return ended.status;
    }
    return -1;
}
