/*
 * Runs the console side of the program: one printer question, then an endless cycle that picks a
 * font, runs one menu choice and waits for a key. The measuring is left to the evaluations, which
 * work on the font that select_font accepted, under the limits set just after it. The partial
 * families call back into enter_error_threshold before they start.
 */
#include "fonteval/dialogue.h"

#include "console/console.h"
#include "fonteval/evaluation_state.h"
#include "fonteval/families.h"
#include "fonteval/low_errors.h"
#include "fonteval/matrix.h"
#include "ocr/font_records.h"
#include "ocr/ocr.h"
#include "platform/dos_console.h"
#include "platform/dos_files.h"

namespace {

const char kPrinterQuestion[] = "\r\nPRINTER AVAILABLE ? (Y/N) :";

const char kHeader[] =
    "\f\r\n\r\n"
    "FOR THIS EVALUATION, THE SELECTED\r\n"
    "FONT WILL HAVE THE LO ERROR ABORT SET =  0\r\n"
    "FONT WILL HAVE THE HI ERROR ABORT SET = 99\r\n";

const char kFontInvalid[] =
    "\r\nOCR0 CONSIDERS FONT INVALID,\r\n"
    "OR FONT CANNOT BE LOADED\r\n";

const char kSelectedFont[] = "\r\nTHE SELECTED FONT IS ";

const char kMenu[] =
    "\r\n\r\n"
    "FIND PARTIAL FAMILIES (1)\r\n"
    "FIND NEAREST NEIGHBOR (2)\r\n"
    "FIND LOW ERROR VALUES (3)\r\n"
    "GENERATE COMPLETE ERROR MATRIX (4)\r\n"
    "\r\n"
    "MAKE SELECTION: ";

const char kEndOfEvaluation[] = "\r\n\r\nEND OF EVALUATION\r\n\r\n";

const char kMoreEvaluations[] =
    "\r\n\r\n"
    "ANY KEY FOR MORE EVALUATIONS\r\n"
    "CONTROL-C TO RETURN TO DOS\r\n";

const char kThresholdPrompt[] = "\r\n\r\nSET ERROR THRESHOLD (0-99): ";

// The two placeholders are the entered digits.
char threshold_echo[] = "\r\nERROR THRESHOLD = NN\r\n";
// Index of the first N: CR and LF take 0-1, the 18 characters of text 2-19.
constexpr int kThresholdDigits = 20;

void ask_printer()
{
    print_screen(kPrinterQuestion);
    const uint8_t answer = dos_read_key_echo();
    // Just an upper-case Y gives 0, which turns printing on; a lower-case y counts as no.
    printer_off = answer == 'Y' ? 0 : 0xFF;
}

// Asks for font files until one loads and OCR0 accepts it. The file is
// closed whenever it was opened, a failed read included.
void select_font()
{
    for (;;) {
        // Starts at kNoHandle, so a load that leaves it untouched has nothing to close and counts
        // as closed.
        uint16_t handle = kNoHandle;
        const bool loaded = font_load(&handle);
        const bool closed = handle == kNoHandle || dos_close(handle);
        const bool valid = OCR0();
        if (loaded && closed && valid) return;
        print_screen(kFontInvalid);
    }
}

void run_selected_evaluation()
{
    for (;;) {
        print_screen(kMenu);
        switch (dos_read_key_echo()) {
        case '1': find_partial_families(); return;
        case '2': find_nearest_neighbors(); return;
        case '3': find_low_error_values(); return;
        case '4': generate_error_matrix(); return;
        default: break;
        }
    }
}

void run_cycle()
{
    print_both(kHeader);
    select_font();
    print_printer(kSelectedFont);
    print_printer(ocr.file.file_name);
    // Must follow select_font: the limits belong to the font's records, so they are set anew for
    // each font loaded.
    reset_error_limits();
    run_selected_evaluation();
    print_both(kEndOfEvaluation);
    print_screen(kMoreEvaluations);
    dos_read_key_echo();
}

}  // namespace

void enter_error_threshold()
{
    TwoDigits entry{};
    do {
        evaluation.reference_listed = 0;
        // If still set, this flag would make partial_test print a line for the first candidate,
        // whatever its error.
        evaluation.candidate_listed = 0;
        print_screen(kThresholdPrompt);
    } while (!read_two_digits(&entry));
    // Digits 0 and 7 give the value 7 and put "07" over the NN. With 0 no candidate passes, since
    // partial_test wants an error below the threshold.
    evaluation.error_threshold = two_digits_value(entry, threshold_echo + kThresholdDigits);
    print_printer(threshold_echo);
}

void fonteval_main()
{
    ask_printer();
    for (;;) run_cycle();
}
