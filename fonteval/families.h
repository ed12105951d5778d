// Evaluations 1 and 2: every reference measured against every other
// reference loaded as the sample. Partial families list the candidates whose
// reference-side error is below the threshold; the nearest neighbour is the
// candidate of the lowest total error.
#pragma once

#include <cstdint>

constexpr uint8_t kPartialFamilies = 1;
constexpr uint8_t kNearestNeighbor = 2;

// Evaluation 1: asks for the threshold, prints the header and the lines.
void find_partial_families();
// Evaluation 2: prints the header and one line per reference.
void find_nearest_neighbors();
