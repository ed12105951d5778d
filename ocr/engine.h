// The engine's one set of state: the font, its tables, the sample, the last
// measurement and the best candidate. Static and fixed in size; a test resets
// it with `ocr = OcrEngine{}`.
#pragma once

#include <cstdint>

#include "ocr/font.h"

struct FontFileState {
    char file_name[36];   // as typed, zero-terminated
    uint16_t handle;      // kNoHandle while no file is open
    uint16_t bytes_read;  // what the last read of a font file delivered
};

struct SampleImage {
    alignas(32) uint32_t rows[32];  // rows at and beyond row_count are zero
    uint8_t row_count;
    uint8_t leading_empty_rows;
    uint8_t first_ink_offset;
    uint8_t ink_end;          // one past the last inked row; leading_empty_rows when none
    alignas(32) uint32_t dilated[34];  // frame rows -1 to 32: dilated[r + 1] is row r
    uint16_t zone_low;
    uint16_t zone_high;
};

struct DilatedReference {
    bool held;                // false: empty
    uint8_t code;
    alignas(32) uint32_t rows[34];  // frame rows -1 to 32
};

struct BestMatch {
    uint8_t match_code;
    uint8_t match_error;
    uint16_t match_record;    // slot, or kNoRecord
};

// How the engine counts pixels: the popcount-table method of its
// definition, or a faster kernel with the same results. A fresh engine takes
// the fastest the processor has; tests may choose another. Each kernel
// from avx2 on also prepares samples with AVX2.
enum class Kernel : uint8_t { table, scalar, popcnt, avx2, avx512 };

constexpr uint8_t kAborted = 0xFE;
constexpr uint8_t kNotMeasured = 0xFF;

struct OcrEngine {
    FontBuffer font;
    FontFileState file{{}, 0xFFFF, 0};
    uint8_t popcount[256];
    uint16_t code_table[256];   // slot of the first record of a code, or kNoRecord
    uint8_t record_count;
    SampleImage sample;
    uint8_t zone_counts[16];
    uint8_t position_errors[9]; // a count, kAborted or kNotMeasured
    bool all_aborted;
    DilatedReference dilated_reference;
    BestMatch best{0, 0xFF, kNoRecord};
    Kernel kernel;

    OcrEngine();
};

extern OcrEngine ocr;

// The record in slot i of FontBuffer (i below kWholeSlots).
inline ReferenceRecord& ocr_record(uint16_t slot) { return ocr.font.slots[slot]; }
