/*
 * Turns the bytes of a terminal or pipe into DOS key codes with a state machine. feed() passes
 * each byte to the handler of the current state, which stores it, completes a key, or drops the
 * unfinished sequence and decodes the byte afresh through ground(). Keys go through put() into a
 * small ring that take_key() reads in order, so the caller must drain it between bytes. settle()
 * resolves whatever is half read when no byte follows.
 */
#include "platform/key_decoder.h"

#include "platform/dos_console.h"
#include "text/cp437.h"

namespace {

// The three ranges do not overlap. A byte outside all of them, such as a control byte or one above
// 126, cannot belong to a sequence and makes its handler abandon it.
bool parameter_byte(uint8_t byte) { return byte >= 0x30 && byte <= 0x3F; }
bool intermediate_byte(uint8_t byte) { return byte >= 0x20 && byte <= 0x2F; }
bool final_byte(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

// The code of a cursor key's final letter, shared by ESC [ and ESC O.
int cursor_code(uint8_t final_byte)
{
    switch (final_byte) {
    case 'A': return kKeyUp;
    case 'B': return kKeyDown;
    case 'C': return kKeyRight;
    case 'D': return kKeyLeft;
    case 'H': return kKeyHome;
    case 'F': return kKeyEnd;
    default: return -1;
    }
}

// ESC [ n ~
int tilde_code(int number)
{
    switch (number) {
    case 1:
    case 7: return kKeyHome;
    case 4:
    case 8: return kKeyEnd;
    case 2: return kKeyInsert;
    case 3: return kKeyDelete;
    case 5: return kKeyPageUp;
    case 6: return kKeyPageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return kKeyF1 + (number - 11);
    // The numbering skips 16, so F6 to F10 count from 17: 15 gives 59 + 4 = 63 (F5), 17 gives 59 +
    // 5 + 0 = 64 (F6).
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return kKeyF1 + 5 + (number - 17);
    default: return -1;
    }
}

}  // namespace

void KeyDecoder::reset()
{
    // utf8_ is a setting and survives. character_ and smallest_ need no clearing, since a UTF-8
    // lead byte sets both before they are read.
    state_ = State::ground;
    parameter_count_ = 0;
    unusual_ = false;
    continuations_ = 0;
    first_ = 0;
    count_ = 0;
}

// Call only when has_key() is true: count_ is unsigned and would wrap below zero on an empty ring.
uint8_t KeyDecoder::take_key()
{
    const uint8_t key = keys_[first_];
    first_ = (first_ + 1) % kQueue;
    --count_;
    return key;
}

void KeyDecoder::put(uint8_t key)
{
    if (count_ == kQueue) return;  // callers drain between bytes; never reached
    keys_[(first_ + count_) % kQueue] = key;
    ++count_;
}

void KeyDecoder::put_extended(uint8_t code)
{
    put(kKeyExtended);
    put(code);
}

void KeyDecoder::feed(uint8_t byte)
{
    switch (state_) {
    case State::ground: ground(byte); break;
    case State::escape:
        if (byte == '[' || byte == 'O') {
            state_ = byte == '[' ? State::csi : State::ss3;
            parameter_count_ = 0;
            unusual_ = false;
        } else {
            // Back to ground before decoding the byte, because ground() may enter a new state:
            // with ESC ESC the first is reported as Escape and the second waits for its own
            // successor.
            state_ = State::ground;
            put(kKeyEscape);
            ground(byte);
        }
        break;
    case State::csi: csi(byte); break;
    case State::csi_bracket:
        state_ = State::ground;
        if (!final_byte(byte)) {
            abandon_sequence(byte);
        } else if (byte >= 'A' && byte <= 'E') {
            put_extended(static_cast<uint8_t>(kKeyF1 + (byte - 'A')));
        } else {
            put_extended(kKeyUnknown);
        }
        break;
    case State::ss3: ss3(byte); break;
    case State::utf8: utf8_continuation(byte); break;
    }
}

void KeyDecoder::ground(uint8_t byte)
{
    if (byte == kKeyEscape) {
        state_ = State::escape;
    } else if (byte == '\r' || byte == '\n') {
        put(kKeyReturn);
    } else if (byte == 127 || byte == 8) {
        put(kKeyBackspace);
    } else if (byte == 0) {
        put_extended(3);  // Control-2 (Control-@) is an extended key on DOS
    } else if (byte < 0x80 || !utf8_) {
        // Control bytes not caught above pass unchanged, so Control-C arrives as the key 3.
        put(byte);
    } else if (byte >= 0xC2 && byte <= 0xF4) {
        state_ = State::utf8;
        // The lead byte tells how many bytes follow and holds the top bits. For 0xC3 0xA9 one byte
        // follows, the mask is 0x3F >> 1 = 0x1F, and character_ starts as 3.
        continuations_ = byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
        smallest_ = continuations_ == 1 ? 0x80 : continuations_ == 2 ? 0x800 : 0x10000;
        character_ = byte & (0x3F >> continuations_);
    }
    // Any other byte above 127 cannot start a UTF-8 character: dropped.
}

void KeyDecoder::csi(uint8_t byte)
{
    // Only a [ directly after ESC [ selects this form. Later it counts as a final byte and ends
    // the sequence as an unknown key.
    if (byte == '[' && parameter_count_ == 0 && !unusual_) {
        state_ = State::csi_bracket;  // the Linux console's F1..F5
    } else if (parameter_byte(byte)) {
        if (parameter_count_ < kParameters) {
            parameters_[parameter_count_++] = byte;
        } else {
            // Surplus bytes are not stored, but the sequence is still read to its final byte, so
            // that its tail does not turn into typed keys.
            unusual_ = true;
        }
    } else if (intermediate_byte(byte)) {
        unusual_ = true;
    } else if (final_byte(byte)) {
        state_ = State::ground;
        finish_csi(byte);
    } else {
        abandon_sequence(byte);
    }
}

void KeyDecoder::ss3(uint8_t byte)
{
    if (parameter_byte(byte)) {
        unusual_ = true;  // modifiers: not a key of the table
    } else if (final_byte(byte)) {
        state_ = State::ground;
        finish_ss3(byte);
    } else {
        abandon_sequence(byte);
    }
}

void KeyDecoder::finish_csi(uint8_t final_byte)
{
    int code = -1;
    if (!unusual_ && parameter_count_ == 0) {
        // A ~ without a number also comes here and gets -1, hence an unknown key.
        code = cursor_code(final_byte);
    } else if (!unusual_ && final_byte == '~' && parameter_count_ <= 2) {
        // Two bytes are enough for the largest number known, 21. Longer parameters, as in ESC [ 1
        // ; 5 A, leave code at -1, so a cursor key with modifiers is an unknown key.
        int number = 0;
        bool digits = true;
        for (size_t i = 0; i < parameter_count_; ++i) {
            const uint8_t p = parameters_[i];
            if (p < '0' || p > '9') digits = false;
            number = number * 10 + (p - '0');
        }
        if (digits) code = tilde_code(number);
    }
    put_extended(code < 0 ? kKeyUnknown : static_cast<uint8_t>(code));
}

void KeyDecoder::finish_ss3(uint8_t final_byte)
{
    int code = -1;
    if (!unusual_) {
        code = cursor_code(final_byte);
        if (final_byte >= 'P' && final_byte <= 'S') code = kKeyF1 + (final_byte - 'P');
    }
    put_extended(code < 0 ? kKeyUnknown : static_cast<uint8_t>(code));
}

void KeyDecoder::abandon_sequence(uint8_t byte)
{
    // The state must be ground before the byte is decoded, or a new state set by ground() would be
    // overwritten. This path yields the most keys: two here and two more for a zero byte.
    state_ = State::ground;
    put_extended(kKeyUnknown);
    ground(byte);
}

void KeyDecoder::utf8_continuation(uint8_t byte)
{
    if ((byte & 0xC0) != 0x80) {  // the character is cut short: dropped
        state_ = State::ground;
        ground(byte);
        return;
    }
    // Each continuation byte adds six bits: 3 followed by 0xA9 gives 3 * 64 + 0x29 = 0xE9.
    character_ = (character_ << 6) | (byte & 0x3F);
    if (--continuations_ > 0) return;
    state_ = State::ground;
    // Refuses overlong forms, such as 0xE0 0x80 0x80 with the value 0 below 0x800, and values past
    // the end of Unicode.
    if (character_ < smallest_ || character_ > 0x10FFFF) return;
    const int cp437 = unicode_to_cp437(character_);
    if (cp437 >= 0) put(static_cast<uint8_t>(cp437));
}

void KeyDecoder::settle()
{
    switch (state_) {
    case State::ground: return;
    case State::escape: put(kKeyEscape); break;
    case State::csi:
    case State::csi_bracket:
    case State::ss3: put_extended(kKeyUnknown); break;
    case State::utf8: break;
    }
    state_ = State::ground;
}
