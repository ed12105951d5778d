// One of the font evaluator's evaluations on a font of a few references,
// counted with the table (the reference kernel) and with the fastest
// kernel, which must print the same report.
//
// The input is a font file; its header and its first kFewRecords records
// are kept and closed by the end mark, so that one input is one report of
// a small font. Header bytes, which no routine reads, choose: 1 the error
// threshold (mod 100), 4 the evaluation (mod 4, + 1).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "fonteval/dialogue.h"
#include "fonteval/evaluation_state.h"
#include "fonteval/families.h"
#include "fonteval/low_errors.h"
#include "fonteval/matrix.h"
#include "ocr/font_records.h"
#include "ocr/measure_kernels.h"
#include "ocr/ocr.h"
#include "platform/dos_files.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr size_t kFewRecords = 6;

struct Harness {
    ScriptConsole console;
    InputFile file;
    FontBuffer as_read;
};

Harness& harness()
{
    static Harness* h = new Harness;
    return *h;
}

// The header and the first records of the input, whole, then the end mark.
std::vector<uint8_t> small_font(const uint8_t* data, size_t size)
{
    const size_t records = std::min((size > kHeaderBytes ? size - kHeaderBytes : 0) / kRecordBytes, kFewRecords);
    const size_t kept = size < kHeaderBytes ? size : kHeaderBytes + records * kRecordBytes;
    std::vector<uint8_t> font(data, data + kept);
    font.resize(std::max<size_t>(font.size(), kHeaderBytes), 0);
    font.push_back(kEndMark);
    return font;
}

void fresh_font(Kernel kernel)
{
    ocr.font = harness().as_read;
    ocr.kernel = kernel;
    evaluation = EvaluationState{};
    OCR0();
}

// One evaluation as the dialogue runs it, its screen and printer bytes kept.
bool run_evaluation(uint8_t which, std::string* screen, std::string* printer)
{
    ScriptConsole& console = harness().console;
    const int threshold = harness().as_read.header[1] % 100;
    console.script(std::string{static_cast<char>('0' + threshold / 10), static_cast<char>('0' + threshold % 10)});
    console.clear_output();
    console.capture(true);
    reset_error_limits();
    bool ended = false;
    try {
        switch (which) {
        case 1: find_partial_families(); break;
        case 2: find_nearest_neighbors(); break;
        case 3: find_low_error_values(); break;
        default: generate_error_matrix(); break;
        }
    } catch (const ConsoleEnded&) {
        ended = true;  // the evaluation wanted more keys than its threshold
    }
    console.capture(false);
    *screen = console.screen();
    *printer = console.printer();
    return !ended;
}

void check_evaluation(const uint8_t* data, size_t size)
{
    Harness& h = harness();
    const std::vector<uint8_t> font = small_font(data, size);
    if (!h.file.set(font.data(), font.size())) return;
    ocr = OcrEngine{};
    std::strcpy(ocr.file.file_name, h.file.name());
    uint16_t handle = kNoHandle;
    const bool read = font_read(&handle);
    FUZZ_CHECK(handle != kNoHandle && dos_close(handle));
    FUZZ_CHECK(read);
    h.as_read = ocr.font;
    if (!OCR0()) return;

    const uint8_t which = static_cast<uint8_t>(h.as_read.header[4] % 4 + 1);
    std::string table_screen, table_printer;
    fresh_font(Kernel::table);
    FUZZ_CHECK(run_evaluation(which, &table_screen, &table_printer));

    const Kernel fast = fastest_kernel();
    if (fast == Kernel::table) return;
    std::string fast_screen, fast_printer;
    fresh_font(fast);
    FUZZ_CHECK(run_evaluation(which, &fast_screen, &fast_printer));
    FUZZ_CHECK(fast_screen == table_screen);
    FUZZ_CHECK(fast_printer == table_printer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    printer_off = 0;
    check_evaluation(data, size);
    return 0;
}
