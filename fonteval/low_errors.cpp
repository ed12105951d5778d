/*
 * Shows how much error each reference gives against itself when it lies two pixels off. For each
 * code found, the bitmap is copied into a frame of blank bytes, and eight windows onto that frame
 * are loaded in turn as the sample. Each is measured from both sides, and the lowest sum is
 * printed.
 */
#include "fonteval/low_errors.h"

#include <cstring>

#include "console/console.h"
#include "fonteval/evaluation_state.h"
#include "fonteval/measuring.h"
#include "ocr/font_records.h"
#include "ocr/ocr.h"

namespace {

constexpr unsigned kFirstCode = 1;
constexpr unsigned kLastCode = 252;  // one below the other evaluations
constexpr uint8_t kAligned = 0;
constexpr uint8_t kNone = 255;

const char kLowErrorHeader[] = "\r\nREF CHAR   LOW ERR LIM\r\n\n";

// The reference in column 4, the low error value in columns 16-17.
char low_error_line[] = "\r\n   R           NN";
constexpr int kReferenceAt = 5;
constexpr int kValueAt = 17;

constexpr int kRow = DisplacedCopy::kRowBytes;

// One displaced copy, both sides at the aligned position. A sum that does
// not fit below 255 is kept as 255, which never beats the starting value.
uint8_t displacement_sum(uint8_t reference, const Displacement& displacement)
{
    load_copy_as_sample(displacement.start, displacement.shift);
    measure_against_at(reference, kSampleSide, kAligned);
    // Read out before the second measurement, which puts its own result in the same place.
    const unsigned a = ocr.position_errors[kAligned];
    measure_against_at(reference, kReferenceSide, kAligned);
    const unsigned b = ocr.position_errors[kAligned];
    // Added as unsigned because two aborted sides give 254 + 254 = 508, which would wrap to 252 in
    // a byte and pass for a real sum.
    const unsigned sum = a + b;
    return sum < kNone ? static_cast<uint8_t>(sum) : kNone;
}

}  // namespace

// A window begins at pixel start * 8 + shift of a row: -8 + 6 = -2 reads x-2, so the character
// moves right, and 0 + 2 reads x+2, so it moves left. Two rows are 12 bytes; the extreme starts,
// -13 and +12, just fit the blank margins of DisplacedCopy.
const Displacement kDisplacements[8] = {
    {-2 * kRow, 0},     {+2 * kRow, 0},     {-1, 6},         {0, 2},
    {-2 * kRow - 1, 6}, {-2 * kRow, 2},     {+2 * kRow - 1, 6}, {+2 * kRow, 2},
};

void fill_displaced_copy(const ReferenceRecord& record)
{
    uint8_t* row = evaluation.displaced_copy.first_row();
    for (int r = 0; r < DisplacedCopy::kRows; ++r, row += kRow) {
        // Overwrites the same four bytes of each row for every reference, so nothing of the
        // previous one remains and no clearing is needed.
        std::memcpy(row, &record.bitmap[r], sizeof record.bitmap[r]);
    }
}

void find_low_error_values()
{
    print_both(kLowErrorHeader);
    for (unsigned r = kFirstCode; r <= kLastCode; ++r) {
        const uint8_t reference = static_cast<uint8_t>(r);
        evaluation.reference_code = reference;
        const ReferenceRecord* record = find_record_by_code(reference);
        if (record == nullptr) continue;
        fill_displaced_copy(*record);
        uint8_t lowest = kNone;
        for (uint16_t k = 0; k < 8; ++k) {
            evaluation.displacement_index = k;
            const uint8_t sum = displacement_sum(reference, kDisplacements[k]);
            evaluation.saved_errors[k] = sum;
            if (sum < lowest) lowest = sum;
        }
        low_error_line[kReferenceAt] = static_cast<char>(display_char_of(reference));
        // A lowest sum above 99, the starting 255 included, prints as "**".
        format_two_digits(lowest, low_error_line + kValueAt);
        print_both(low_error_line);
    }
}
