// The DOS console's screen model on a terminal: the bytes a program writes
// (CP437, DOS control bytes, the ANSI clear and home) become the bytes that
// make a Linux terminal show the same thing, collected in a fixed buffer.
//
// 1. The screen is 80 columns wide whatever the terminal's width: the writer
//    keeps the cursor column and starts the next row itself after a
//    character in column 80 (so a CR LF right after a full row leaves an
//    empty row, as on the DOS console).
// 2. CR: column 1. LF: one row down, same column. BS: one column back, never
//    past column 1. BEL: nothing. TAB: blanks to the next multiple of 8.
//    Every other control byte, 0x0C among them, shows as its CP437 glyph.
// 3. ESC [ 2 J clears and homes the cursor (a Linux terminal does not home
//    on it, so both are sent). ESC [ H and the other cursor sequences pass
//    through, with the column followed. An ESC that starts no sequence shows
//    as its glyph.
// 4. Bytes above 127 and the glyphs go out as UTF-8 on a UTF-8 locale; there
//    without it, bytes above 127 go out unchanged and glyphs as "?".
#pragma once

#include <cstddef>
#include <cstdint>

class ScreenWriter {
public:
    // Room for several whole screens even when every character takes three
    // UTF-8 bytes, so that a screen reaches the terminal in one write.
    static constexpr size_t kCapacity = 16384;
    // The most that one put() can add to the buffer.
    static constexpr size_t kMostPerByte = 128;
    static constexpr int kColumns = 80;

    explicit ScreenWriter(bool utf8 = true) : utf8_(utf8) {}
    void set_utf8(bool utf8) { utf8_ = utf8; }

    // One byte as the program wrote it. The caller drains the buffer before
    // it is full().
    void put(uint8_t c);

    const char* data() const { return buffer_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    bool full() const { return size_ + kMostPerByte > kCapacity; }
    // The buffered bytes have been written out.
    void drained() { size_ = 0; }

    // Cursor column, 0 to 79.
    int column() const { return column_; }

    // Column 1, nothing buffered, no sequence half written.
    void reset();

private:
    void ground(uint8_t c);
    void sequence(uint8_t c);
    void finish_sequence(uint8_t final_byte);
    void follow_sequence(uint8_t final_byte);
    void abandon_sequence();
    void glyph(uint8_t c);
    void advance();
    void emit(const char* bytes, size_t count);
    void emit(char byte) { buffer_[size_++] = byte; }
    int parameter(size_t index, int absent) const;

    static constexpr size_t kSequence = 16;

    bool utf8_;
    char buffer_[kCapacity] = {};
    size_t size_ = 0;
    int column_ = 0;
    int saved_column_ = 0;
    uint8_t sequence_[kSequence] = {};  // ESC, then what followed so far
    size_t sequence_length_ = 0;        // 0: not inside a sequence
};
