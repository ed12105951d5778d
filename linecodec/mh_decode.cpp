// Decoder of Modified Huffman lines: one table lookup per code, the window
// refilled a word at a time, black runs painted with byte fills clamped to
// the row.

#include "linecodec/mh_codec.h"

#include <cstring>

#include "linecodec/bit_reader.h"
#include "linecodec/mh_tables.h"

namespace {

enum class RunEnd { complete, line_end, invalid };

// Read one run of a colour: make-up codes, then its terminating code. EOL
// codes between them are skipped. `line_end` only where the run has not begun.
inline RunEnd read_run(BitReader& bits, const uint16_t* table, unsigned window, uint64_t& run) {
    run = 0;
    for (;;) {
        bits.need_bits(window);
        const uint16_t entry = table[bits.peek(window)];
        if (entry == 0) {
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

// Set pixels [from, to) of the row, clamped to its first `limit` pixels.
inline void paint_black(uint8_t* row, uint64_t from, uint64_t to, uint64_t limit) {
    if (to > limit) to = limit;
    if (from >= to) return;
    size_t first = size_t(from >> 3);
    const size_t last = size_t(to >> 3);
    const uint8_t head = uint8_t(0xFF >> (from & 7));
    const uint8_t tail = uint8_t(~(0xFF >> (to & 7)));
    if (first == last) {
        row[first] |= head & tail;
        return;
    }
    row[first++] |= head;
    if (last - first > 8) {
        std::memset(row + first, 0xFF, last - first);
    } else {
        while (first < last) row[first++] = 0xFF;
    }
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
        RunEnd end = read_run(bits, kMhWhiteDecode, kMhWhiteBits, run);
        if (end != RunEnd::complete) {
            if (end == RunEnd::invalid) return 0;
            break;
        }
        x += run;
        end = read_run(bits, kMhBlackDecode, kMhBlackBits, run);
        if (end != RunEnd::complete) {
            if (end == RunEnd::invalid) return 0;
            break;
        }
        paint_black(row, x, x + run, limit);
        x += run;
    }
    // A last code that needed bits past the data was cut off.
    if (bits.position() > uint64_t(length) * 8) return 0;
    return x > 65535 ? uint16_t(65535) : uint16_t(x);
}
