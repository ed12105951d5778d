// Every ordered pair of a font's references with its pair error, and each
// reference's nearest neighbour: the table behind all of fontreport's
// outputs. The references are the records the evaluations measure: codes
// 1 to 253, the first record of each code, kept in file order.
#pragma once

#include <cstdint>
#include <vector>

#include "ocr/pair_error.h"

struct TableReference {
    uint16_t slot;
    uint8_t code;
    uint8_t display;       // the character reports show: display_char_of(code)
    uint8_t display_char;  // the record's own display_char byte
};

// A record of the font that no evaluation measures, and why.
enum class LeftOut : uint8_t { unmeasured_code, hidden_by_earlier };
struct LeftOutRecord {
    uint16_t slot;
    uint8_t code;
    LeftOut reason;
    uint16_t earlier_slot;  // hidden_by_earlier: the record of that code that counts
};

constexpr int kNoNeighbor = -1;

struct PairTable {
    std::vector<TableReference> references;  // file order
    std::vector<LeftOutRecord> left_out;
    // n x n, row r the reference, column u the candidate loaded as the
    // sample: at(r, u). The diagonal is not measured and stays zero.
    std::vector<PairError> errors;
    // Per reference the index of its nearest neighbour, or kNoNeighbor.
    std::vector<int> nearest;

    int size() const { return static_cast<int>(references.size()); }
    const PairError& at(int r, int u) const { return errors[static_cast<size_t>(r) * references.size() + u]; }
    PairError& at(int r, int u) { return errors[static_cast<size_t>(r) * references.size() + u]; }
};

// The table of the font the engine holds (after load_report_font).
//   1. Each reference against every other, the reference outer so the
//      engine's kept dilation of it serves the whole row.
//   2. The nearest neighbour is the evaluation's: the candidate of the
//      lowest total, the lower code on equal totals, never a candidate that
//      stands for the reference (its display character is the reference's
//      code), and none when no candidate has a total below 255.
void build_pair_table(PairTable* table);

// References that are variants of one character (the code of one is the
// display_char of the other, or both have the same display_char and it is
// not 0): two glyphs meant to read the same.
bool are_variants(const TableReference& a, const TableReference& b);

// Ordered pairs (reference, candidate) of references that are not variants
// of one character whose total error is below `limit`, in table order.
struct ClosePair {
    int reference;
    int candidate;
};
std::vector<ClosePair> close_pairs(const PairTable& table, unsigned limit);
