#include "ocr/pair_sides.h"

PairError combine_sides(const uint8_t reference_side[9], const uint8_t sample_side[9])
{
    PairError pair{kNoPairTotal, kNoPosition, reference_side[0]};
    for (int p = 0; p < 9; ++p) {
        const unsigned sum = unsigned{reference_side[p]} + sample_side[p];
        if (sum < pair.total) {
            pair.total = static_cast<uint8_t>(sum);
            pair.position = static_cast<uint8_t>(p);
        }
        if (reference_side[p] < pair.partial) pair.partial = reference_side[p];
    }
    return pair;
}
