// --check as a gate: its exit status and the pairs it names, in-process and
// through the built program.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "tests/support/paths.h"
#include "tests/tools/fontreport/report_run.h"

namespace {

struct CheckCase {
    const char* what;
    std::string (*font)();
    const char* limit;
    int status;
    std::vector<std::string> err;
};

// Two copies of a square in the frame's corner, codes 5 and 6, far from
// the dot and the bar: twins that stand for one character when both show
// as "Q", two different characters when the second shows as "R".
const std::vector<Box> kCorner = {{0, 0, 3, 3}};
std::string corner_twins_of_one_character()
{
    return font_bytes({{'D', shape::kDot}, {'H', shape::kBar}, {5, kCorner, 'Q'}, {6, kCorner, 'Q'}});
}
std::string corner_twins_of_two_characters()
{
    return font_bytes({{'D', shape::kDot}, {'H', shape::kBar}, {5, kCorner, 'Q'}, {6, kCorner, 'R'}});
}

// The plus font's lowest totals are 16 (D with V, H with P, both ways).
const CheckCase kCases[] = {
    {"a twin glyph", plus_font_with_twin, "1", kCloseReferences,
     {"fontreport: 'X' (code 88) against reference 'P' (code 80): total error 0, below 1",
      "fontreport: 'P' (code 80) against reference 'X' (code 88): total error 0, below 1",
      "fontreport: 2 pairs below 1"}},
    {"no twin", plus_font, "1", kReportDone, {}},
    {"the lowest total is not below itself", plus_font, "16", kReportDone, {}},
    {"one above the lowest total", plus_font, "17", kCloseReferences,
     {"fontreport: 'V' (code 86) against reference 'D' (code 68): total error 16, below 17",
      "fontreport: 'P' (code 80) against reference 'H' (code 72): total error 16, below 17",
      "fontreport: 'H' (code 72) against reference 'P' (code 80): total error 16, below 17",
      "fontreport: 'D' (code 68) against reference 'V' (code 86): total error 16, below 17",
      "fontreport: 4 pairs below 17"}},
    {"variants of one character may be twins", plus_font_with_variant, "1", kReportDone, {}},
    {"0 passes every font", plus_font_with_twin, "0", kReportDone, {}},
    {"twins with one display character", corner_twins_of_one_character, "1", kReportDone, {}},
    {"twins with two display characters", corner_twins_of_two_characters, "1", kCloseReferences,
     {"fontreport: 'R' (code 6) against reference 'Q' (code 5): total error 0, below 1",
      "fontreport: 'Q' (code 5) against reference 'R' (code 6): total error 0, below 1",
      "fontreport: 2 pairs below 1"}},
};

TEST(FontreportCheckTest, StatusAndPairs)
{
    for (const CheckCase& c : kCases) {
        ScratchDirectory directory;
        directory.write("font.fnt", c.font());
        const ReportRun run = run_report({"--check", c.limit, "font.fnt"});
        EXPECT_EQ(run.status, c.status) << c.what;
        EXPECT_EQ(lines_of(run.err), c.err) << c.what;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()),
                                std::filesystem::directory_iterator{}),
                  1)
            << c.what << ": --check alone writes nothing";
    }
}

int program_status(const std::string& arguments)
{
    const std::string command = binary_path("tools/fontreport/fontreport") + " " + arguments + " 2>/dev/null";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(FontreportCheckTest, TheProgramsExitStatus)
{
    ScratchDirectory directory;
    directory.write("twin.fnt", plus_font_with_twin());
    directory.write("plus.fnt", plus_font());
    EXPECT_EQ(program_status("--check 1 twin.fnt"), 1);
    EXPECT_EQ(program_status("--check 1 plus.fnt"), 0);
    EXPECT_EQ(program_status("--check 1 missing.fnt"), 2);
    // The outputs are written before the gate decides.
    EXPECT_EQ(program_status("--check 1 --csv twin.csv twin.fnt"), 1);
    EXPECT_TRUE(std::filesystem::exists("twin.csv"));
}

}  // namespace
