#include "fonteval/families.h"

#include "console/console.h"
#include "fonteval/dialogue.h"
#include "fonteval/evaluation_state.h"
#include "fonteval/measuring.h"
#include "ocr/font_records.h"
#include "ocr/ocr.h"
#include "ocr/pair_error.h"

namespace {

constexpr unsigned kFirstCode = 1;
constexpr unsigned kLastCode = 253;
constexpr uint8_t kNone = 255;

const char kPartialHeader[] =
    "\r\n"
    "THE ITEMS IDENTIFIED AS PARTIAL RESULT FROM\r\n"
    "A PARTIAL RECOGNITION PASS IN WHICH ERRORS\r\n"
    "ARE CONTRIBUTED ONLY FROM THE REFERENCES.\r\n"
    "A PARTIAL NEIGHBOR IS SELECTED WHEN ITS'\r\n"
    "PARTIAL ERROR IS LESS THAN THE ERROR THRESHOLD.\r\n"
    "ERRORS SHOWN, BOTH PARTIAL AND TOTAL, \r\n"
    "ARE THE LOWEST FOR ALL SHIFTED POSITIONS.\r\n"
    "\r\n"
    "           PARTIAL    PARTIAL   TOTAL\r\n"
    "REF CHAR   NEIGHBOR   ERROR     ERROR\r\n";

const char kNearestHeader[] =
    "\r\n\r\n"
    "THE NEAREST NEIGHBOR AND ITS' TOTAL ERROR\r\n"
    "RESULT FROM THE LOWEST TOTAL ERROR FOR \r\n"
    "ALL SHIFTED POSITIONS OF THE REFERENCE.\r\n"
    "\r\n"
    "           NEAREST    TOTAL\r\n"
    "REF CHAR   NEIGHBOR   ERROR\r\n";

// Placeholders after the leading CR LF: the reference in column 4, the
// neighbour in column 14, errors in columns 24-25 and 34-35.
char partial_line[] = "\r\n   R         U         NN        NN";
char nearest_line[] = "\r\n   R         U         NN";
constexpr int kReferenceAt = 5;
constexpr int kNeighborAt = 15;
constexpr int kFirstErrorAt = 25;
constexpr int kSecondErrorAt = 35;

// A reference against which no candidate was measured has no neighbour:
// its line shows a blank there and "**" for every error.
void print_partial_line_without_neighbor()
{
    partial_line[kReferenceAt] = static_cast<char>(display_char_of(evaluation.reference_code));
    partial_line[kNeighborAt] = ' ';
    format_two_digits(kNone, partial_line + kFirstErrorAt);
    format_two_digits(kNone, partial_line + kSecondErrorAt);
    print_both(partial_line);
}

// The line of the best candidate: its partial error, then its total error
// from a sample-side measurement made now, against the reference-side
// errors kept when it became the best.
void print_partial_line()
{
    const uint8_t reference = evaluation.reference_code;
    const uint8_t neighbor = evaluation.best_candidate;
    partial_line[kReferenceAt] = static_cast<char>(display_char_of(reference));
    partial_line[kNeighborAt] = static_cast<char>(display_char_of(neighbor));
    format_two_digits(evaluation.best_error, partial_line + kFirstErrorAt);
    load_record_as_sample(*find_record_by_code(neighbor));
    measure_against(reference, kSampleSide);
    format_two_digits(total_error(), partial_line + kSecondErrorAt);
    print_both(partial_line);
}

// Only candidates that fail the threshold lower best_error between lines,
// so a candidate that passes it always lowers it below them and is listed.
void partial_test()
{
    for (int p = 0; p < 9; ++p) {
        const uint8_t e = ocr.position_errors[p];
        if (e >= evaluation.best_error) continue;
        if (e < evaluation.error_threshold) {
            evaluation.reference_listed = kListed;
            evaluation.candidate_listed = kListed;
        }
        note_best_partial(e);
    }
    if (evaluation.candidate_listed == 0) return;
    evaluation.candidate_listed = 0;
    print_partial_line();
    evaluation.best_error = kNone;
}

void end_of_partial_reference(bool measured_any)
{
    if (evaluation.reference_listed != 0) {
        evaluation.reference_listed = 0;
        return;
    }
    if (measured_any) {
        print_partial_line();
    } else {
        print_partial_line_without_neighbor();
    }
}

void nearest_test(uint16_t candidate_slot, uint16_t reference_slot)
{
    const uint8_t t = pair_error(candidate_slot, reference_slot).total;
    if (t < evaluation.best_error) {
        evaluation.best_error = t;
        evaluation.best_candidate = evaluation.candidate_code;
    }
}

// Without a candidate of a usable total (none measured, or every total
// 255) there is no neighbour to name: the column stays blank.
void print_nearest_line()
{
    nearest_line[kReferenceAt] = static_cast<char>(display_char_of(evaluation.reference_code));
    nearest_line[kNeighborAt] = evaluation.best_error == kNone
                                    ? ' '
                                    : static_cast<char>(display_char_of(evaluation.best_candidate));
    format_two_digits(evaluation.best_error, nearest_line + kFirstErrorAt);
    print_both(nearest_line);
}

// The loop both evaluations share: references in code order, each against
// every other reference as the sample; partial families measure the
// reference side and decide on it, the nearest neighbour takes the pair's
// total error.
void run_family_loop()
{
    for (unsigned r = kFirstCode; r <= kLastCode; ++r) {
        const uint8_t reference = static_cast<uint8_t>(r);
        evaluation.reference_code = reference;
        const ReferenceRecord* reference_record = find_record_by_code(reference);
        if (reference_record == nullptr) continue;
        evaluation.best_error = kNone;
        bool measured_any = false;
        for (unsigned u = kFirstCode; u <= kLastCode; ++u) {
            const uint8_t candidate = static_cast<uint8_t>(u);
            if (candidate == reference) continue;
            const ReferenceRecord* record = find_record_by_code(candidate);
            if (record == nullptr) continue;
            // A candidate that stands for the reference is a variant of it.
            if (display_char_of(candidate) == reference) continue;
            evaluation.candidate_code = candidate;
            measured_any = true;
            if (evaluation.mode == kPartialFamilies) {
                load_record_as_sample(*record);
                measure_against(reference, kReferenceSide);
                partial_test();
            } else {
                nearest_test(slot_of(*record), slot_of(*reference_record));
            }
        }
        if (evaluation.mode == kPartialFamilies) {
            end_of_partial_reference(measured_any);
        } else {
            print_nearest_line();
        }
    }
}

}  // namespace

void find_partial_families()
{
    evaluation.mode = kPartialFamilies;
    enter_error_threshold();
    print_both(kPartialHeader);
    run_family_loop();
}

void find_nearest_neighbors()
{
    evaluation.mode = kNearestNeighbor;
    evaluation.reference_listed = 0;
    evaluation.candidate_listed = 0;
    print_both(kNearestHeader);
    run_family_loop();
}
