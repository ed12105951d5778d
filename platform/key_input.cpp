#include "platform/key_input.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

#include "platform/console_port.h"
#include "platform/dos_console.h"

void KeyInput::attach(int fd, bool terminal, bool utf8)
{
    fd_ = fd;
    terminal_ = terminal;
    decoder_.set_utf8(utf8);
}

void KeyInput::reset()
{
    ended_ = false;
    decoder_.reset();
    first_ = 0;
    count_ = 0;
}

uint8_t KeyInput::pop()
{
    const uint8_t byte = queue_[first_];
    first_ = (first_ + 1) % kTypeAhead;
    --count_;
    return byte;
}

bool KeyInput::fill(int timeout_ms)
{
    if (ended_) return false;
    for (;;) {
        pollfd ready = {fd_, POLLIN, 0};
        const int polled = ::poll(&ready, 1, timeout_ms);
        if (polled < 0 && errno == EINTR) continue;
        if (polled == 0) return false;
        if (polled < 0) {
            ended_ = true;
            return false;
        }
        // Read into the free run of the ring; what does not fit stays with
        // the system until there is room.
        const size_t end = (first_ + count_) % kTypeAhead;
        const size_t room = end >= first_ && count_ < kTypeAhead ? kTypeAhead - end : first_ - end;
        if (room == 0) return true;
        const ssize_t got = ::read(fd_, queue_ + end, room);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) {  // end of input, an error or a hang-up
            ended_ = true;
            return false;
        }
        count_ += static_cast<size_t>(got);
        return true;
    }
}

int KeyInput::read_key()
{
    for (;;) {
        if (decoder_.has_key()) return decoder_.take_key();
        if (!queue_empty()) {
            decoder_.feed(pop());
            continue;
        }
        if (ended_) {
            decoder_.settle();
            if (decoder_.has_key()) continue;
            return kEndOfInput;
        }
        // An ESC on a terminal is a key of its own unless the rest of a key
        // sequence follows at once; on a pipe the next byte decides.
        const bool escape_pending = terminal_ && decoder_.waiting();
        if (!fill(escape_pending ? kEscapeSilenceMs : -1) && !ended_) decoder_.settle();
    }
}

bool KeyInput::gather_type_ahead()
{
    if (!terminal_ || ended_) return false;
    const size_t before = count_;
    while (count_ < kTypeAhead && fill(0)) {
    }
    // Take the Control-C out of the new bytes and keep the rest in order.
    bool broke = false;
    size_t kept = before;
    for (size_t i = before; i < count_; ++i) {
        const uint8_t byte = queue_[(first_ + i) % kTypeAhead];
        if (byte == kKeyBreak) {
            broke = true;
            continue;
        }
        queue_[(first_ + kept++) % kTypeAhead] = byte;
    }
    count_ = kept;
    return broke;
}
