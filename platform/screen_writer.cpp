/*
 * Converts a program's CP437 output into terminal bytes while tracking the cursor column of an
 * 80-column screen. put() sends a byte to ground(), or to sequence() while an escape sequence is
 * being collected. Completed sequences are passed on and their effect on the column is followed;
 * broken ones are shown as glyphs. Output gathers in buffer_, which the caller must drain in time.
 */
#include "platform/screen_writer.h"

#include "platform/dos_console.h"
#include "text/cp437.h"
#include "text/utf8.h"

void ScreenWriter::reset()
{
    size_ = 0;
    column_ = 0;
    saved_column_ = 0;
    sequence_length_ = 0;
}

// There is no bounds check here: the caller must drain once full() is true, which leaves room for
// all that one put() adds.
void ScreenWriter::emit(const char* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) buffer_[size_++] = bytes[i];
}

void ScreenWriter::put(uint8_t c)
{
    if (sequence_length_ > 0) {
        sequence(c);
    } else {
        ground(c);
    }
}

void ScreenWriter::advance()
{
    if (++column_ < kColumns) return;
    emit("\r\n", 2);
    column_ = 0;
}

void ScreenWriter::glyph(uint8_t c)
{
    if (c >= 0x20 && c < 0x7F) {
        emit(static_cast<char>(c));
    } else if (utf8_) {
        char encoded[4];
        const char32_t character = cp437_to_unicode(c);
        emit(encoded, utf8_encode(character == 0 ? U' ' : character, encoded));
    } else {
        // A raw control byte would act on the terminal instead of showing, so it becomes a
        // question mark.
        emit(c >= 0x80 ? static_cast<char>(c) : '?');
    }
    advance();
}

void ScreenWriter::ground(uint8_t c)
{
    switch (c) {
    case '\r':
        emit('\r');
        column_ = 0;
        break;
    case '\n': emit('\n'); break;
    case '\b':
        if (column_ > 0) {
            emit('\b');
            --column_;
        }
        break;
    case '\a': break;
    case '\t':
        do {
            // Writes at least one blank and stops at a wrap, since column 0 is a multiple of 8:
            // from column 8 it goes to 16, from 79 to 0 of the next row.
            glyph(' ');
        } while (column_ % 8 != 0);
        break;
    case kKeyEscape:
        sequence_[0] = kKeyEscape;
        sequence_length_ = 1;
        break;
    default: glyph(c); break;
    }
}

void ScreenWriter::sequence(uint8_t c)
{
    if (sequence_length_ == 1) {
        if (c == '[') {
            sequence_[sequence_length_++] = c;
            return;
        }
        // The byte after the ESC is handled afresh, so a second ESC can start a sequence of its
        // own.
        abandon_sequence();
        ground(c);
        return;
    }
    if (c >= 0x40 && c <= 0x7E) {
        finish_sequence(c);
        return;
    }
    // The final byte is never stored, so a full array can still complete; one more parameter byte
    // abandons the sequence.
    if (c >= 0x20 && c <= 0x3F && sequence_length_ < kSequence) {
        sequence_[sequence_length_++] = c;
        return;
    }
    abandon_sequence();
    ground(c);
}

// The numeric parameter at index (0 the first), or absent when not given.
int ScreenWriter::parameter(size_t index, int absent) const
{
    // Skips ESC and [. For ESC [ 12;40 H, index 1 passes the semicolon and returns 40; for ESC [ 5
    // H it returns absent.
    size_t at = 2;
    for (size_t i = 0; i < index; ++i) {
        while (at < sequence_length_ && sequence_[at] != ';') ++at;
        if (at == sequence_length_) return absent;
        ++at;
    }
    int value = 0;
    bool any = false;
    for (; at < sequence_length_ && sequence_[at] >= '0' && sequence_[at] <= '9'; ++at) {
        // Further digits are ignored from 10000 on, which keeps the value from overflowing.
        if (value < 10000) value = value * 10 + (sequence_[at] - '0');
        any = true;
    }
    return any ? value : absent;
}

void ScreenWriter::finish_sequence(uint8_t final_byte)
{
    const size_t length = sequence_length_;
    emit(reinterpret_cast<const char*>(sequence_), length);
    emit(static_cast<char>(final_byte));
    // A first parameter byte from 0x3C to 0x3F marks a private sequence, which leaves the column
    // as it is.
    const bool private_mode = length > 2 && sequence_[2] >= 0x3C;
    if (!private_mode) follow_sequence(final_byte);
    // Cleared last, because parameter() reads the stored bytes up to this length.
    sequence_length_ = 0;
}

// The column after a cursor sequence, as the terminal will put it.
void ScreenWriter::follow_sequence(uint8_t final_byte)
{
    switch (final_byte) {
    case 'J':
        if (parameter(0, 0) == 2) {
            emit("\x1b[H", 3);
            column_ = 0;
        }
        break;
    case 'H':
    case 'f': {
        const int column = parameter(1, 1);
        // Parameters count from 1 and column_ from 0: 40 becomes 39, 0 becomes 0, and anything
        // above 80 becomes 79.
        column_ = column < 1 ? 0 : column > kColumns ? kColumns - 1 : column - 1;
        break;
    }
    case 'C': {
        const int count = parameter(0, 1);
        // A count of 0 moves by one, like a missing count.
        column_ += count < 1 ? 1 : count;
        if (column_ >= kColumns) column_ = kColumns - 1;
        break;
    }
    case 'D': {
        const int count = parameter(0, 1);
        column_ -= count < 1 ? 1 : count;
        if (column_ < 0) column_ = 0;
        break;
    }
    case 'G': {
        const int column = parameter(0, 1);
        column_ = column < 1 ? 0 : column > kColumns ? kColumns - 1 : column - 1;
        break;
    }
    case 's': saved_column_ = column_; break;
    case 'u': column_ = saved_column_; break;
    default: break;
    }
}

// The bytes of a sequence that never completed are shown as the characters
// they are, the ESC as its glyph.
void ScreenWriter::abandon_sequence()
{
    const size_t length = sequence_length_;
    sequence_length_ = 0;
    // Each glyph advances the column and may wrap the row, as ordinary text does.
    for (size_t i = 0; i < length; ++i) glyph(sequence_[i]);
}
