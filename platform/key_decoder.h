// Translation of the bytes a terminal (or a pipe) sends into DOS key codes.
// A pure state machine: bytes go in one at a time, keys come out, so the
// translation can be checked without a terminal.
//
//   CR, LF                      13 (Return)        DEL, BS        8 (Backspace)
//   ESC [ A / ESC O A           0, 72 (Up)         B: 0, 80 (Down)
//   C                           0, 77 (Right)      D: 0, 75 (Left)
//   ESC [ H, ESC O H, ESC [ 1 ~, ESC [ 7 ~        0, 71 (Home)
//   ESC [ F, ESC O F, ESC [ 4 ~, ESC [ 8 ~        0, 79 (End)
//   ESC [ 5 ~  0, 73 (PgUp)   ESC [ 6 ~  0, 81 (PgDn)
//   ESC [ 2 ~  0, 82 (Ins)    ESC [ 3 ~  0, 83 (Del)
//   F1..F10    0, 59..68 (ESC O P..S, ESC [ 11~..15~, 17~..21~, ESC [ [ A..E)
//   any other complete ESC [ or ESC O sequence     0, kKeyUnknown
//   a lone ESC                                     27
//   UTF-8 of a CP437 character above 127           its CP437 byte
//
// A lone ESC is an ESC followed by anything but [ or O (that byte is then
// decoded on its own), or one that settle() finds unfinished: on a terminal
// after a short silence, on a pipe at the end of input.
#pragma once

#include <cstddef>
#include <cstdint>

// The code after the 0 of an extended key that no program acts on: below 33,
// so a file name prompt ignores it, and not a digit.
constexpr uint8_t kKeyUnknown = 1;

class KeyDecoder {
public:
    // utf8: input above 127 is UTF-8 and becomes CP437; otherwise such bytes
    // are taken as the CP437 bytes they are.
    explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

    void set_utf8(bool utf8) { utf8_ = utf8; }

    // One input byte. At most four keys come out of one byte; take them
    // before feeding more than one byte.
    void feed(uint8_t byte);

    // No byte follows for now (a silence on a terminal) or ever (end of
    // input): an unfinished ESC is a lone Escape, an unfinished sequence an
    // unknown key, an unfinished UTF-8 character is dropped.
    void settle();

    // True while a sequence is half read, so that the next byte decides.
    bool waiting() const { return state_ != State::ground; }
    // True when the pending sequence is only the ESC itself.
    bool waiting_after_escape() const { return state_ == State::escape; }

    bool has_key() const { return count_ > 0; }
    uint8_t take_key();

    void reset();

private:
    enum class State { ground, escape, csi, csi_bracket, ss3, utf8 };

    void ground(uint8_t byte);
    void csi(uint8_t byte);
    void ss3(uint8_t byte);
    void utf8_continuation(uint8_t byte);
    void finish_csi(uint8_t final_byte);
    void finish_ss3(uint8_t final_byte);
    // A byte that cannot continue the sequence: the sequence is an unknown
    // key and the byte is decoded on its own.
    void abandon_sequence(uint8_t byte);
    void put(uint8_t key);
    void put_extended(uint8_t code);

    static constexpr size_t kQueue = 8;
    static constexpr size_t kParameters = 16;

    bool utf8_;
    State state_ = State::ground;
    uint8_t parameters_[kParameters] = {};
    size_t parameter_count_ = 0;
    bool unusual_ = false;  // intermediate bytes or too many parameter bytes
    char32_t character_ = 0;
    int continuations_ = 0;
    char32_t smallest_ = 0;
    uint8_t keys_[kQueue] = {};
    size_t first_ = 0;
    size_t count_ = 0;
};
