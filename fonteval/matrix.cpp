/*
 * Prints the total error of every pair of references as a table. The header and each row walk the
 * codes in the same ascending order and skip the same absent ones, which is what keeps an entry
 * under its column's character. Each entry is measured when it is printed; no table is held in
 * memory.
 */
#include "fonteval/matrix.h"

#include "console/console.h"
#include "fonteval/evaluation_state.h"
#include "ocr/font_records.h"
#include "ocr/ocr.h"
#include "ocr/pair_error.h"

namespace {

constexpr unsigned kFirstCode = 1;
constexpr unsigned kLastCode = 253;

// The two closing blanks match the character and blank that open each row, so the header stands
// over the entries.
const char kMatrixTitle[] = "\r\n\nERROR MATRIX\r\n\n  ";
const char kLineBreak[] = "\r\n";
const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ*";
constexpr uint8_t kLastDigit = 35;

// Header characters and matrix entries, one at a time.
char one_character[] = "A";
// The row's display character in place of the "A".
char row_start[] = "\r\nA ";
constexpr int kRowCharAt = 2;

void print_one(char c)
{
    one_character[0] = c;
    print_both(one_character);
}

// Entry (R, U): U loaded as the sample, measured against R on both sides.
char matrix_entry(const ReferenceRecord& reference, const ReferenceRecord& candidate)
{
    // The candidate goes first, as the sample; swapping the slots would exchange rows and columns.
    // find_record_by_code supplied both records, which meets pair_error's demand for the first
    // record of a code.
    return matrix_digit(pair_error(slot_of(candidate), slot_of(reference)).total);
}

}  // namespace

char matrix_digit(uint8_t total)
{
    // 9 gives "9", 10 gives "A" and 35 gives "Z"; 36 and above, up to the 255 of a pair without a
    // usable sum, give the "*" at index 36.
    return total <= kLastDigit ? kDigits[total] : kDigits[kLastDigit + 1];
}

void generate_error_matrix()
{
    print_both(kMatrixTitle);
    for (unsigned u = kFirstCode; u <= kLastCode; ++u) {
        const uint8_t code = static_cast<uint8_t>(u);
        if (find_record_by_code(code) != nullptr) print_one(static_cast<char>(display_char_of(code)));
    }
    print_both(kLineBreak);
    for (unsigned r = kFirstCode; r <= kLastCode; ++r) {
        const uint8_t reference = static_cast<uint8_t>(r);
        evaluation.reference_code = reference;
        const ReferenceRecord* reference_record = find_record_by_code(reference);
        if (reference_record == nullptr) continue;
        row_start[kRowCharAt] = static_cast<char>(display_char_of(reference));
        print_both(row_start);
        for (unsigned u = kFirstCode; u <= kLastCode; ++u) {
            const uint8_t candidate = static_cast<uint8_t>(u);
            const ReferenceRecord* record = find_record_by_code(candidate);
            if (record == nullptr) continue;
            evaluation.candidate_code = candidate;
            print_one(matrix_entry(*reference_record, *record));
        }
    }
}
