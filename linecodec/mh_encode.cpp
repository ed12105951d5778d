// Encoder of Modified Huffman lines: runs found a word at a time, codes from
// the generated tables.

#include "linecodec/mh_codec.h"

#include <cstring>

#include "linecodec/mh_tables.h"

namespace {

// Writer of codes, most significant bit first, into a bounded buffer.
class BitWriter {
public:
    BitWriter(uint8_t* out, size_t room) : out_(out), room_(room) {}

    void put(MhCode code) {
        pending_ = pending_ << code.length | code.bits;
        count_ += code.length;
        if (count_ >= 32) flush();
    }
    // Pad to a byte with 0 bits; false when the line did not fit.
    bool finish(size_t* coded) {
        if (count_ & 7) {
            const unsigned pad = 8 - (count_ & 7);
            pending_ <<= pad;
            count_ += pad;
        }
        flush();
        if (overflow_) return false;
        *coded = used_;
        return true;
    }

private:
    void flush() {
        while (count_ >= 8) {
            count_ -= 8;
            if (used_ < room_) out_[used_++] = uint8_t(pending_ >> count_);
            else overflow_ = true;
        }
    }

    uint8_t* out_;
    size_t room_;
    size_t used_ = 0;
    uint64_t pending_ = 0;  // the low count_ bits wait to be written
    unsigned count_ = 0;
    bool overflow_ = false;
};

// Make-up codes of 2560 while more than 2623 pixels remain, then one make-up
// code for the multiple of 64 left, then the terminating code.
void put_run(BitWriter& writer, uint32_t run, const MhCode* terminating, const MhCode* makeup) {
    while (run > 2560 + 63) {
        writer.put(makeup[2560 / 64 - 1]);
        run -= 2560;
    }
    if (run >= 64) {
        writer.put(makeup[run / 64 - 1]);
        run %= 64;
    }
    writer.put(terminating[run]);
}

// The first pixel at or after x that is not of the run's colour, or width.
uint32_t run_end(const uint8_t* row, uint32_t x, uint32_t width, bool black) {
    const uint8_t flip = black ? 0xFF : 0x00;
    const uint64_t flip_word = black ? ~uint64_t(0) : 0;
    const uint32_t byte = x >> 3;
    const uint8_t first = uint8_t((row[byte] ^ flip) & (0xFF >> (x & 7)));
    if (first) {
        const uint32_t end = byte * 8 + uint32_t(__builtin_clz(first)) - 24;
        return end < width ? end : width;
    }
    x = (byte + 1) * 8;
    if (x >= width) return width;
    while (width - x >= 64) {
        uint64_t word;
        std::memcpy(&word, row + (x >> 3), 8);
        word = __builtin_bswap64(word) ^ flip_word;
        if (word) return x + uint32_t(__builtin_clzll(word));
        x += 64;
    }
    while (x < width) {
        const uint8_t v = uint8_t(row[x >> 3] ^ flip);
        if (v) {
            const uint32_t end = x + uint32_t(__builtin_clz(v)) - 24;
            return end < width ? end : width;
        }
        x += 8;
    }
    return width;
}

}  // namespace

bool mh_encode_line(const uint8_t* row, uint32_t width, uint8_t* out, size_t room, size_t* coded) {
    BitWriter writer(out, room);
    bool black = false;
    for (uint32_t x = 0; x < width; black = !black) {
        const uint32_t end = run_end(row, x, width, black);
        if (black) put_run(writer, end - x, kMhBlackTerminating, kMhBlackMakeup);
        else put_run(writer, end - x, kMhWhiteTerminating, kMhWhiteMakeup);
        x = end;
    }
    return writer.finish(coded);
}

uint32_t mh_worst_line_bytes(uint32_t width) {
    if (width >= uint32_t(kMhWorstWidths)) return 0;
    return (uint32_t(kMhWorstLineBits[width]) + 7) / 8;
}
