// Encoder of Modified Huffman lines: runs found a word at a time, codes from
// the generated tables.

#include "linecodec/mh_codec.h"

#include <cstring>

#include "linecodec/mh_tables.h"

namespace {

// Writer of codes, most significant bit first, into a bounded buffer: the
// codes gather in a 64-bit word that goes out 32 bits at a time.
class BitWriter {
public:
    BitWriter(uint8_t* out, size_t room) : out_(out), room_(room) {}

    // A code of at most 13 bits; fewer than 32 bits wait before it, so the
    // word never loses one.
    void put(MhCode code) {
        pending_ = pending_ << code.length | code.bits;
        count_ += code.length;
        if (count_ >= 32) {
            count_ -= 32;
            write_word(uint32_t(pending_ >> count_));
        }
    }
    // Pad to a byte with 0 bits; false when the line did not fit.
    bool finish(size_t* coded) {
        if (count_ & 7) {
            const unsigned pad = 8 - (count_ & 7);
            pending_ <<= pad;
            count_ += pad;
        }
        while (count_ >= 8) {
            count_ -= 8;
            write_byte(uint8_t(pending_ >> count_));
        }
        if (overflow_) return false;
        *coded = used_;
        return true;
    }

private:
    void write_word(uint32_t word) {
        if (room_ - used_ >= 4) {  // used_ never passes room_
            word = __builtin_bswap32(word);
            std::memcpy(out_ + used_, &word, 4);
            used_ += 4;
            return;
        }
        for (int shift = 24; shift >= 0; shift -= 8) write_byte(uint8_t(word >> shift));
    }
    void write_byte(uint8_t byte) {
        if (used_ < room_) out_[used_++] = byte;
        else overflow_ = true;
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
inline void put_run(BitWriter& writer, uint32_t run, const MhCode* terminating, const MhCode* makeup) {
    if (run >= 64) {
        while (run > 2560 + 63) {
            writer.put(makeup[2560 / 64 - 1]);
            run -= 2560;
        }
        if (run >= 64) {
            writer.put(makeup[run / 64 - 1]);
            run %= 64;
        }
    }
    writer.put(terminating[run]);
}

// The tables of a colour, white 0 and black 1, picked by index so that the
// loop over runs has one copy of the coding and no branch on the colour.
const MhCode* const kTerminating[2] = {kMhWhiteTerminating, kMhBlackTerminating};
const MhCode* const kMakeup[2] = {kMhWhiteMakeup, kMhBlackMakeup};

inline void put_run(BitWriter& writer, uint32_t run, unsigned colour) {
    put_run(writer, run, kTerminating[colour], kMakeup[colour]);
}

// Pixels from x on, 64 of them, the first in bit 63; bytes past the row's
// `bytes` read as white.
inline uint64_t pixels_at(const uint8_t* row, uint32_t bytes, uint32_t x) {
    const uint32_t first = x >> 3;
    uint64_t word = 0;
    if (bytes - first >= 8) {
        std::memcpy(&word, row + first, 8);
        return __builtin_bswap64(word);
    }
    for (uint32_t b = first; b < bytes; ++b) word |= uint64_t(row[b]) << (56 - 8 * (b - first));
    return word;
}

}  // namespace

// The colour changes of the row are found a word at a time: a set bit of
// pixels ^ (pixels >> 1) marks a pixel unlike the one before it, and each
// one ends a run.
bool mh_encode_line(const uint8_t* row, uint32_t width, uint8_t* out, size_t room, size_t* coded) {
    BitWriter writer(out, room);
    const uint32_t bytes = (width + 7) / 8;
    unsigned colour = 0;  // white first
    uint32_t run_start = 0;
    uint64_t before = 0;  // the pixel before the word, in bit 63; white before the row
    for (uint32_t base = 0; base < width; base += 64) {
        const uint64_t pixels = pixels_at(row, bytes, base);
        uint64_t changes = pixels ^ (pixels >> 1 | before);
        if (width - base < 64) changes &= ~uint64_t(0) << (64 - (width - base));
        before = pixels << 63;
        while (changes) {
            const unsigned lead = unsigned(__builtin_clzll(changes));
            changes ^= uint64_t(1) << (63 - lead);
            const uint32_t at = base + lead;
            put_run(writer, at - run_start, colour);
            run_start = at;
            colour ^= 1;
        }
    }
    if (width > 0) put_run(writer, width - run_start, colour);
    return writer.finish(coded);
}

uint32_t mh_worst_line_bytes(uint32_t width) {
    if (width >= uint32_t(kMhWorstWidths)) return 0;
    return (uint32_t(kMhWorstLineBits[width]) + 7) / 8;
}
