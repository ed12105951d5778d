// Encoder of Modified Huffman lines: runs found a word at a time with
// count-leading-zeros, codes from the generated tables, written 64 bits at
// a time.

#include "linecodec/mh_codec.h"

#include <cpuid.h>

#include <cstring>

#include "linecodec/mh_tables.h"

namespace {

// Writer of codes, most significant bit first, into a bounded buffer: the
// codes gather in a 64-bit word that goes out whole when full, so on text
// (codes of 4 or 5 bits) a code ends a word about once in a dozen codes and
// the branch for it is seldom taken.
class BitWriter {
public:
    BitWriter(uint8_t* out, size_t room) : out_(out), room_(room) {}

    void put(MhCode code) { put_bits(code.bits, code.length); }
    // At most 25 bits, right-aligned in bits.
    __attribute__((always_inline)) void put_bits(uint32_t bits, unsigned length) {
        if (count_ + length <= 64) {
            pending_ = pending_ << length | bits;
            count_ += length;
            return;
        }
        // The code's first bits fill the word; the rest start the next one.
        const unsigned fits = 64 - count_;  // 0 to 24
        const unsigned rest = length - fits;
        write_word(pending_ << fits | uint64_t(bits) >> rest);
        pending_ = bits;  // the bits above the low `rest` are shifted out in time
        count_ = rest;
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
    void write_word(uint64_t word) {
        if (room_ - used_ >= 8) {  // used_ never passes room_
            word = __builtin_bswap64(word);
            std::memcpy(out_ + used_, &word, 8);
            used_ += 8;
            return;
        }
        for (int shift = 56; shift >= 0; shift -= 8) write_byte(uint8_t(word >> shift));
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
// Built on first use: a program that never codes a line (most that link
// the codec) neither builds the table nor gives it memory at start-up.
const RunCodes& run_codes() {
    static const RunCodes codes;
    return codes;
}

// Make-up codes of 2560 while more than 2623 pixels remain, then the run's
// tabled codes.
__attribute__((always_inline)) inline void put_run(BitWriter& writer, const RunCodes& codes, uint32_t run,
                                                   unsigned colour) {
    while (run >= kTabledRuns) {
        writer.put(colour ? kMhBlackMakeup[2560 / 64 - 1] : kMhWhiteMakeup[2560 / 64 - 1]);
        run -= 2560;
    }
    const uint32_t packed = codes.packed[colour][run];
    writer.put_bits(packed >> 5, packed & 31);
}

// Pixels x to x + 63 with pixel x + i in bit 63 - i (a row's byte holds
// its leftmost pixel in bit 7, so a big-endian load puts them in order);
// bytes past the row's `bytes` read as white.
inline uint64_t pixels_at(const uint8_t* row, uint32_t bytes, uint32_t x) {
    const uint32_t first = x >> 3;
    uint64_t word = 0;
    if (bytes - first >= 8) {
        std::memcpy(&word, row + first, 8);
    } else {
        for (uint32_t b = first; b < bytes; ++b) word |= uint64_t(row[b]) << (8 * (b - first));
    }
    return __builtin_bswap64(word);
}

// A set bit of pixels ^ (pixels >> 1) marks a pixel unlike the one before it:
// each one ends a run, coded as soon as it is found. The loop over a word's
// changes ends on each word's count of them, which no branch predictor
// guesses; one mistaken guess a word still costs less than gathering the
// changes of many words first.
__attribute__((always_inline)) inline bool encode_line(const uint8_t* row, uint32_t width, uint8_t* out, size_t room,
                                                       size_t* coded) {
    const RunCodes& codes = run_codes();
    BitWriter writer(out, room);
    const uint32_t bytes = (width + 7) / 8;
    unsigned colour = 0;  // white first
    uint32_t run_start = 0;
    uint64_t before = 0;  // the pixel before the word, in bit 63; white before the row
    for (uint32_t base = 0; base < width; base += 64) {
        const uint64_t pixels = pixels_at(row, bytes, base);
        uint64_t changes = pixels ^ (pixels >> 1 | before);
        if (width - base < 64) changes &= ~(~uint64_t(0) >> (width - base));
        before = pixels << 63;
        while (changes != 0) {
            const unsigned lead = unsigned(__builtin_clzll(changes));
            const uint32_t end = base + lead;
            changes ^= uint64_t(1) << 63 >> lead;
            put_run(writer, codes, end - run_start, colour);
            run_start = end;
            colour ^= 1;
        }
    }
    if (width > 0) put_run(writer, codes, width - run_start, colour);
    return writer.finish(coded);
}

// With the LZCNT instruction: without it a count of leading zeros is a bit
// scan and a subtraction, slower and on the chain from one change to the
// next, and the coding takes half as long again.
__attribute__((target("lzcnt,bmi2"))) bool encode_line_lzcnt(const uint8_t* row, uint32_t width, uint8_t* out,
                                                           size_t room, size_t* coded) {
    return encode_line(row, width, out, room, coded);
}

bool encode_line_plain(const uint8_t* row, uint32_t width, uint8_t* out, size_t room, size_t* coded) {
    return encode_line(row, width, out, room, coded);
}

// LZCNT is asked of the processor itself: not every compiler knows its name
// for __builtin_cpu_supports.
bool has_lzcnt() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    const bool lzcnt = __get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx) && (ecx & bit_LZCNT) != 0;
    __builtin_cpu_init();  // also when called before the library's constructors
    return lzcnt && __builtin_cpu_supports("bmi2");
}

}  // namespace

bool mh_encode_line(const uint8_t* row, uint32_t width, uint8_t* out, size_t room, size_t* coded) {
    static const bool lzcnt = has_lzcnt();
    return lzcnt ? encode_line_lzcnt(row, width, out, room, coded) : encode_line_plain(row, width, out, room, coded);
}

uint32_t mh_worst_line_bytes(uint32_t width) {
    if (width >= uint32_t(kMhWorstWidths)) return 0;
    return (uint32_t(kMhWorstLineBits[width]) + 7) / 8;
}
