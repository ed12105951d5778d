// The counting kernels behind count_errors. A position's outcome depends
// only on the band's total of error pixels, so every kernel gives the same
// results: the half-row table method of the engine's definition (kept as
// the oracle), whole rows with a scalar popcount, 8 rows a register with
// AVX2, and 16 rows a register with AVX-512 and its popcount instruction. The
// engine counts with ocr.kernel.
#pragma once

#include <cstdint>

#include "ocr/engine.h"
#include "ocr/measure.h"

// Where source row r is compared, at a position on a side: the target row
// r + row, with the source shifted toward bit 31 (shift +1), toward bit 0
// (shift -1) or not at all.
struct PositionMove {
    int8_t row;
    int8_t shift;
};
PositionMove position_move(uint8_t position, uint8_t side);

bool kernel_available(Kernel kernel);
Kernel fastest_kernel();

// Total error pixels of the band at one position (0-8), never stopping.
uint16_t band_total(Kernel kernel, uint8_t position, uint8_t side, const Band& band);
// band_total with Kernel::avx512, for a caller that has chosen it: the
// search measures each record at one position through it.
uint16_t band_total_avx512(uint8_t position, uint8_t side, const Band& band);
// The totals of all nine positions.
void band_totals(Kernel kernel, uint8_t side, const Band& band, uint16_t totals[9]);

// The entries of all nine positions (a completed count or kAborted) by the
// abort rule; true when every position aborted.
bool band_entries(Kernel kernel, uint8_t side, const Band& band, uint8_t abort_limit, uint8_t entries[9]);

// band_entries of a pair's two sides: the reference side's band, whose
// positions move the reference, and the sample side's; true when every
// sample-side position aborted.
bool pair_entries(Kernel kernel, const Band& reference_band, const Band& sample_band, uint8_t abort_limit,
                  uint8_t reference_entries[9], uint8_t sample_entries[9]);

// The outcome a total gives: aborted when it is at or above the limit and
// not zero, else completed with the total.
inline ErrorCount band_outcome(uint16_t total, uint8_t abort_limit)
{
    return {total, static_cast<bool>((total != 0) & (total >= abort_limit))};
}

// The reference method: half rows, the popcount table of OCR0, a stop as
// soon as the count reaches the limit after a half row that added errors.
// The count of an aborted position is where counting stopped.
ErrorCount count_errors_table(uint8_t position, uint8_t side, const Band& band, uint8_t abort_limit);
