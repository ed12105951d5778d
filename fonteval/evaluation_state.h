// What the four evaluations share while they run: the reference and the
// candidate in hand, the best candidate so far, the threshold, the saved
// reference-side errors and the displaced copy of a reference bitmap.
// One static instance; a test resets it with `evaluation = EvaluationState{}`.
#pragma once

#include <cstdint>

// One reference bitmap in 6-byte rows (its 4 bytes, then 2 zero bytes), with
// zero bytes around it, so that a 6-byte row read that starts up to two rows
// and one byte before the first row, or ends up to two rows after the last,
// sees blank pixels.
struct DisplacedCopy {
    static constexpr int kRowBytes = 6;
    static constexpr int kRows = 32;
    static constexpr int kBefore = 2 * kRowBytes + 1;
    static constexpr int kAfter = 2 * kRowBytes;

    uint8_t bytes[kBefore + kRows * kRowBytes + kAfter];

    uint8_t* first_row() { return bytes + kBefore; }
};

constexpr uint8_t kListed = 0xFF;

struct EvaluationState {
    uint8_t mode;                // 1: partial families, 2: nearest neighbour
    uint8_t reference_code;
    uint8_t candidate_code;
    uint8_t best_candidate;
    uint8_t best_error;          // 255: none yet
    uint8_t reference_listed;    // 0 or kListed
    uint8_t candidate_listed;    // 0 or kListed
    uint8_t error_threshold;     // 0-99
    uint16_t displacement_index; // 0-7
    uint8_t saved_errors[9];     // reference-side errors, or displacement sums
    DisplacedCopy displaced_copy;
};

extern EvaluationState evaluation;
