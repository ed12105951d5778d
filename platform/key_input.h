// Keys from an input descriptor (the terminal or a pipe): bytes read as they
// come, kept in a type-ahead queue, translated by the KeyDecoder.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/key_decoder.h"

class KeyInput {
public:
    // How long a terminal may stay silent after an ESC before the ESC counts
    // as a lone Escape key.
    static constexpr int kEscapeSilenceMs = 50;
    static constexpr size_t kTypeAhead = 4096;

    // terminal: fd is a terminal (a lone ESC is told by silence, and type
    // ahead is gathered while the program writes); utf8: see KeyDecoder.
    void attach(int fd, bool terminal, bool utf8);

    // The next key, blocking; kEndOfInput at the end of input, a read error
    // or a hang-up, and at every call after that.
    int read_key();

    // On a terminal: moves the bytes typed so far into the type-ahead queue
    // without waiting. True when a Control-C was among them; the Control-C
    // is taken out, the other keys stay queued for later reads. Always false
    // on a pipe, where every key is typed ahead on purpose.
    bool gather_type_ahead();

    // Forget every queued byte and half-read sequence.
    void reset();

private:
    // Reads what is there into the queue; waits at most timeout_ms (-1: for
    // ever). False on a silence; sets ended_ at the end of input.
    bool fill(int timeout_ms);
    bool queue_empty() const { return count_ == 0; }
    uint8_t pop();

    int fd_ = 0;
    bool terminal_ = false;
    bool ended_ = false;
    KeyDecoder decoder_;
    uint8_t queue_[kTypeAhead] = {};
    size_t first_ = 0;
    size_t count_ = 0;
};
