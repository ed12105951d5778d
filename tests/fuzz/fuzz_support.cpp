#include "tests/fuzz/fuzz_support.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>

ScriptConsole::ScriptConsole()
{
    install_console_port(this);
}

ScriptConsole::~ScriptConsole()
{
    install_console_port(nullptr);
}

void ScriptConsole::script(std::string keys)
{
    keys_ = std::move(keys);
    next_ = 0;
    // A new script starts a new program run: no half-read extended key of
    // the last one may carry over.
    install_console_port(this);
}

void ScriptConsole::clear_output()
{
    screen_.clear();
    printer_.clear();
}

int ScriptConsole::read_key()
{
    if (next_ == keys_.size()) return kEndOfInput;
    return static_cast<uint8_t>(keys_[next_++]);
}

void ScriptConsole::write_screen(uint8_t c)
{
    if (capture_) screen_.push_back(static_cast<char>(c));
}

void ScriptConsole::write_printer(uint8_t c)
{
    if (capture_) printer_.push_back(static_cast<char>(c));
}

void ScriptConsole::end_program(int status)
{
    throw ConsoleEnded{status};
}

InputFile::InputFile()
{
    fd_ = memfd_create("fuzz-input", 0);
    if (fd_ >= 0) std::snprintf(name_, sizeof name_, "/proc/self/fd/%d", fd_);
}

InputFile::~InputFile()
{
    if (fd_ >= 0) close(fd_);
}

bool InputFile::set(const uint8_t* data, size_t size)
{
    if (fd_ < 0 || ftruncate(fd_, 0) != 0) return false;
    size_t done = 0;
    while (done < size) {
        const ssize_t wrote = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
        if (wrote <= 0) return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

InputStream::InputStream(const uint8_t* data, size_t size)
{
    static const uint8_t nothing = 0;
    // Opened for reading, fmemopen only reads: the cast gives it the pointer
    // type it asks for.
    stream_ = size == 0 ? fmemopen(const_cast<uint8_t*>(&nothing), 1, "r")
                        : fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (stream_ != nullptr && size == 0) std::fgetc(stream_);  // at its end: no byte to read
}

InputStream::~InputStream()
{
    if (stream_ != nullptr) std::fclose(stream_);
}
