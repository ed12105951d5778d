// fonteval with a printer that cannot be opened or cannot be written: it
// says so once on the screen, printing goes off, and the evaluation still
// gives its report on the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/fonteval/font_fixture.h"
#include "tests/robustness/program_run.h"

namespace {

const std::string kPrinterOff = "PRINTER NOT AVAILABLE, PRINTING IS OFF";

size_t count_of(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

TEST(FailingPrinter, IsReportedOnceAndTheReportGoesOnOnTheScreen)
{
    ScratchDirectory directory;
    directory.write("plus.fnt", plus_font());
    const char* printers[] = {"/dev/full", "no/such/folder/printer.prn"};
    for (const char* printer : printers) {
        SCOPED_TRACE(printer);
        // Two cycles: the second header, font line and report would go to
        // the printer too if printing had not gone off.
        const PipeRun run = run_on_pipe(fonteval_program(), "Yplus.fnt\r2\rplus.fnt\r3\r",
                                        directory.path().string(), {std::string("FONTEVAL_PRINTER=") + printer});
        ASSERT_FALSE(run.hung);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(count_of(run.screen, kPrinterOff), 1u) << run.screen;
        EXPECT_NE(run.screen.find("\r\n   D         V         16"), std::string::npos);
        EXPECT_EQ(count_of(run.screen, "END OF EVALUATION"), 2u);
    }
    EXPECT_FALSE(std::filesystem::exists(directory.path() / "fonteval.prn"));
}

}  // namespace
