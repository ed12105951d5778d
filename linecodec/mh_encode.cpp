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

    void put(MhCode code) { put_bits(code.bits, code.length); }
    // At most 25 bits; fewer than 32 bits wait before them, so the word
    // never loses one.
    void put_bits(uint32_t bits, unsigned length) {
        pending_ = pending_ << length | bits;
        count_ += length;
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

// The codes of a whole run, make-up and terminating code together, for the
// runs that take at most one make-up code (below 2624), white then black:
// one lookup and one write a run, and no branch on the run's length. Entry:
// the bits << 5 | their count (at most 13 + 12 = 25 bits). Built once from
// the generated tables.
constexpr uint32_t kTabledRuns = 2560 + 64;

struct RunCodes {
    uint32_t packed[2][kTabledRuns];
    RunCodes() {
        const MhCode* const terminating[2] = {kMhWhiteTerminating, kMhBlackTerminating};
        const MhCode* const makeup[2] = {kMhWhiteMakeup, kMhBlackMakeup};
        for (int colour = 0; colour < 2; ++colour) {
            for (uint32_t run = 0; run < kTabledRuns; ++run) {
                const MhCode end = terminating[colour][run % 64];
                uint32_t bits = end.bits, length = end.length;
                if (run >= 64) {
                    const MhCode lead = makeup[colour][run / 64 - 1];
                    bits |= uint32_t{lead.bits} << length;
                    length += lead.length;
                }
                packed[colour][run] = bits << 5 | length;
            }
        }
    }
};
const RunCodes kRunCodes;

// Make-up codes of 2560 while more than 2623 pixels remain, then the run's
// tabled codes.
inline void put_run(BitWriter& writer, uint32_t run, unsigned colour) {
    while (run >= kTabledRuns) {
        writer.put(colour ? kMhBlackMakeup[2560 / 64 - 1] : kMhWhiteMakeup[2560 / 64 - 1]);
        run -= 2560;
    }
    const uint32_t packed = kRunCodes.packed[colour][run];
    writer.put_bits(packed >> 5, packed & 31);
}

// Pixels x to x + 63 with pixel x + i in bit i; bytes past the row's
// `bytes` read as white.
inline uint64_t pixels_at(const uint8_t* row, uint32_t bytes, uint32_t x) {
    const uint32_t first = x >> 3;
    uint64_t word = 0;
    if (bytes - first >= 8) {
        std::memcpy(&word, row + first, 8);
    } else {
        for (uint32_t b = first; b < bytes; ++b) word |= uint64_t(row[b]) << (8 * (b - first));
    }
    // A row's byte holds its leftmost pixel in bit 7: each byte reversed.
    word = (word >> 1 & 0x5555555555555555ull) | (word & 0x5555555555555555ull) << 1;
    word = (word >> 2 & 0x3333333333333333ull) | (word & 0x3333333333333333ull) << 2;
    return (word >> 4 & 0x0F0F0F0F0F0F0F0Full) | (word & 0x0F0F0F0F0F0F0F0Full) << 4;
}

// The words of the row taken at once: their colour changes are gathered
// first, then the runs between them coded, so neither loop ends on each
// word's count of changes (which no branch predictor guesses).
constexpr uint32_t kBlockWords = 32;

// Stores the pixel numbers of the set bits of changes (base + bit) at ends,
// eight at a time; returns how many there were. Up to seven stores past
// them are left over and not counted.
inline uint32_t gather(uint64_t changes, uint32_t base, uint32_t* ends) {
    const uint32_t count = uint32_t(__builtin_popcountll(changes));
    for (uint32_t k = 0; k < count; k += 8) {
#pragma GCC unroll 8
        for (int j = 0; j < 8; ++j) {
            // The extra bit keeps the count defined once changes is empty.
            ends[k + j] = base + uint32_t(__builtin_ctzll(changes | uint64_t(1) << 63));
            changes &= changes - 1;
        }
    }
    return count;
}

}  // namespace

// A set bit of pixels ^ (pixels << 1) marks a pixel unlike the one before it:
// each one ends a run.
bool mh_encode_line(const uint8_t* row, uint32_t width, uint8_t* out, size_t room, size_t* coded) {
    BitWriter writer(out, room);
    const uint32_t bytes = (width + 7) / 8;
    unsigned colour = 0;  // white first
    uint32_t run_start = 0;
    uint64_t before = 0;  // the pixel before the word, in bit 0; white before the row
    uint32_t ends[kBlockWords * 64 + 8];
    for (uint32_t block = 0; block < width; block += kBlockWords * 64) {
        uint32_t count = 0;
        const uint32_t block_end = width - block > kBlockWords * 64 ? block + kBlockWords * 64 : width;
        for (uint32_t base = block; base < block_end; base += 64) {
            const uint64_t pixels = pixels_at(row, bytes, base);
            uint64_t changes = pixels ^ (pixels << 1 | before);
            if (width - base < 64) changes &= (uint64_t(1) << (width - base)) - 1;
            before = pixels >> 63;
            count += gather(changes, base, ends + count);
        }
        for (uint32_t k = 0; k < count; ++k) {
            put_run(writer, ends[k] - run_start, colour);
            run_start = ends[k];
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
