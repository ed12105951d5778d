// Evaluation 4: every reference against every reference, itself included,
// printed as a square table of one-character base-36 total errors.
#pragma once

#include <cstdint>

// The matrix entry of a total error: "0"-"9", "A"-"Z" up to 35, "*" above.
char matrix_digit(uint8_t total);

void generate_error_matrix();
