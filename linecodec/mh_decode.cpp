// Decoder of Modified Huffman lines: one table lookup per code, the window
// refilled a word at a time, black runs painted with byte fills clamped to
// the row.

#include "linecodec/mh_codec.h"

#include <cstring>

#include "linecodec/bit_reader.h"
#include "linecodec/mh_tables.h"

namespace {

enum class RunEnd { complete, line_end, invalid };

// A decode entry of a terminating code: a run below 64 (kMhNoCode and the
// make-up and EOL entries all have some of the run's bits 6-11 set).
inline bool terminating(uint16_t entry) { return (entry & 0x0FC0) == 0; }

// Read one run of a colour: make-up codes, then its terminating code. EOL
// codes between them are skipped. `line_end` only where the run has not begun.
inline RunEnd read_run(BitReader& bits, const uint16_t* table, unsigned window, uint64_t& run) {
    run = 0;
    for (;;) {
        bits.need_bits(window);
        const uint16_t entry = table[bits.peek(window)];
        if ((entry >> 12) == 0) {
            // No code of this colour: the padding at the end, an EOL behind
            // fill bits, or a fault in the data.
            if (bits.rest_is_zero()) return run == 0 ? RunEnd::line_end : RunEnd::invalid;
            if (bits.skip_zeros() < 11) return RunEnd::invalid;
            bits.consume(1);
            continue;
        }
        bits.consume(entry >> 12);
        const unsigned value = entry & 0xFFF;
        if (value < 64) {
            run += value;
            return RunEnd::complete;
        }
        if (value != kMhEolRun) run += value;
    }
}

// Set pixels [from, to) of the row (room bytes), clamped to its first
// `limit` = 8 x room pixels. A run within one 64-bit window is one OR of a
// mask; longer runs, and runs at the end of the row, are filled bytewise.
inline void paint_black(uint8_t* row, size_t room, uint64_t from, uint64_t to, uint64_t limit) {
    if (to > limit) to = limit;
    if (from >= to) return;
    size_t first = size_t(from >> 3);
    const uint64_t span = to - (uint64_t(first) << 3);  // 1 to 64 in the window
    if (span <= 64 && first + 8 <= room) {
        const uint64_t mask = (~uint64_t(0) >> (from & 7)) & (~uint64_t(0) << (64 - span));
        uint64_t word;
        std::memcpy(&word, row + first, 8);
        word |= __builtin_bswap64(mask);
        std::memcpy(row + first, &word, 8);
        return;
    }
    const size_t last = size_t(to >> 3);
    const uint8_t head = uint8_t(0xFF >> (from & 7));
    const uint8_t tail = uint8_t(~(0xFF >> (to & 7)));
    if (first == last) {
        row[first] |= head & tail;
        return;
    }
    row[first++] |= head;
    std::memset(row + first, 0xFF, last - first);
    if (to & 7) row[last] |= tail;
}

}  // namespace

uint16_t mh_decode_line(const uint8_t* data, size_t length, uint8_t* row, size_t room) {
    if (room) std::memset(row, 0, room);
    BitReader bits(data, length);
    const uint64_t limit = uint64_t(room) * 8;
    uint64_t x = 0;
    uint64_t run = 0;
    for (;;) {
        // Most runs are one terminating code: a white and a black one take at
        // most 25 bits, so one refill serves both. Anything else goes through
        // read_run.
        bits.need_bits(kMhWhiteBits + kMhBlackBits);
        uint16_t entry = kMhWhiteDecode[bits.peek(kMhWhiteBits)];
        if (terminating(entry)) {
            bits.consume(entry >> 12);
            x += entry & 0x3F;
        } else {
            const RunEnd end = read_run(bits, kMhWhiteDecode, kMhWhiteBits, run);
            if (end != RunEnd::complete) {
                if (end == RunEnd::invalid) return 0;
                break;
            }
            x += run;
            bits.need_bits(kMhBlackBits);
        }
        entry = kMhBlackDecode[bits.peek(kMhBlackBits)];
        if (terminating(entry)) {
            bits.consume(entry >> 12);
            run = entry & 0x3F;
        } else {
            const RunEnd end = read_run(bits, kMhBlackDecode, kMhBlackBits, run);
            if (end != RunEnd::complete) {
                if (end == RunEnd::invalid) return 0;
                break;
            }
        }
        paint_black(row, room, x, x + run, limit);
        x += run;
    }
    // A last code that needed bits past the data was cut off.
    if (bits.position() > uint64_t(length) * 8) return 0;
    return x > 65535 ? uint16_t(65535) : uint16_t(x);
}
