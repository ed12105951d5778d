/*
 * Replays scripted keys and is the installed console port from construction to destruction.
 */
#include "tests/support/fake_console.h"

FakeConsole::FakeConsole(std::string keys) : keys_(std::move(keys))
{
    install_console_port(this);
}

FakeConsole::~FakeConsole()
{
    install_console_port(nullptr);
}

int FakeConsole::read_key()
{
    if (next_ >= keys_.size()) return kEndOfInput;
    // The cast keeps bytes from 0x80 up positive.
    return static_cast<uint8_t>(keys_[next_++]);
}

bool FakeConsole::break_pending()
{
    if (screen_.size() < break_at_) return false;
    // Disarmed here, so each break_after() reports one break.
    break_at_ = SIZE_MAX;
    return true;
}

std::string FakeConsole::take_screen()
{
    std::string part = screen_.substr(taken_);
    taken_ = screen_.size();
    return part;
}
