/*
 * Resets the program's global state, plays scripted keys through the dialogue and captures both
 * outputs; the cycle builders derive the matching keys and expected transcripts from one Cycle.
 */
#include "tests/fonteval/dialogue_run.h"

#include "console/console.h"
#include "fonteval/dialogue.h"
#include "fonteval/evaluation_state.h"
#include "ocr/engine.h"
#include "tests/support/fake_console.h"

Transcript run_fonteval(const std::string& keys)
{
    // These are globals, so a font loaded by an earlier run would otherwise still be there.
    ocr = OcrEngine{};
    evaluation = EvaluationState{};
    printer_off = 0xFF;
    FakeConsole console(keys);
    const int status = run_until_end([] { fonteval_main(); });
    return {status, console.screen(), console.printer()};
}

std::string cycle_keys(const Cycle& cycle)
{
    return "Y" + cycle.font_name + "\r" + cycle.selection + "\r";
}

std::string cycle_screen(const Cycle& cycle)
{
    return text::kPrinterQuestion + "Y" + text::kHeader + text::kFontPrompt + cycle.font_name +
           text::kMenu + cycle.screen_report + text::kEnd + text::kMore + "\r" + text::kHeader +
           text::kFontPrompt;
}

std::string cycle_printer(const Cycle& cycle)
{
    // The last header opens the next cycle.
    return text::kHeader + text::kSelectedFont + cycle.font_name + cycle.printer_report + text::kEnd +
           text::kHeader;
}
