// Modified Huffman code tables, generated at build time from mh-codes.csv by
// tablegen/mh_tablegen.cpp (the code list is the single source of truth).
#pragma once

#include <cstdint>

// Decode tables: indexed by the next kMhWhiteBits / kMhBlackBits bits of the
// line (most significant first). Entry: code length << 12 | run, where the run
// is 0-63 for a terminating code, a multiple of 64 (64-2560) for a make-up code
// and kMhEolRun for the EOL code; kMhNoCode where no code of the colour begins
// (length 0, and a run above 63, so one test of the run's bits 6-11 picks
// out the terminating codes).
inline constexpr int kMhWhiteBits = 12;
inline constexpr int kMhBlackBits = 13;
inline constexpr uint16_t kMhEolRun = 0xFFF;
inline constexpr uint16_t kMhNoCode = 0x0FFE;
extern const uint16_t kMhWhiteDecode[1 << kMhWhiteBits];
extern const uint16_t kMhBlackDecode[1 << kMhBlackBits];

// Encode tables: code bits right-aligned, and their count.
struct MhCode {
    uint16_t bits;
    uint8_t length;
};
extern const MhCode kMhWhiteTerminating[64];  // runs 0-63
extern const MhCode kMhBlackTerminating[64];
extern const MhCode kMhWhiteMakeup[40];  // runs 64, 128, ... 2560: index run / 64 - 1
extern const MhCode kMhBlackMakeup[40];
extern const MhCode kMhEol;

// The most bits mh_encode_line can spend on a row of w pixels, w below
// kMhWorstWidths (any pixel pattern; before the padding to a byte).
inline constexpr int kMhWorstWidths = 4096;
extern const uint16_t kMhWorstLineBits[kMhWorstWidths];
