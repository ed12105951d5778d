// What goes wrong is said in one line with status 2 (a usage error adds the
// line that points to --help), and no output is left half-written or
// changed.
#include <gtest/gtest.h>

#include "tests/tools/fontreport/report_run.h"

namespace {

std::vector<std::string> names_in(const std::filesystem::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

struct ErrorCase {
    std::vector<std::string> args;
    std::string message;
    bool usage = true;  // a usage error: the --help line follows
};

TEST(FontreportErrorTest, OneLineAndStatusTwo)
{
    const ErrorCase cases[] = {
        {{}, "fontreport: no font file given"},
        {{"a.fnt", "b.fnt"}, "fontreport: one font file only, not 'b.fnt'"},
        {{"--bogus", "plus.fnt"}, "fontreport: unknown option '--bogus'"},
        {{"-x", "plus.fnt"}, "fontreport: unknown option '-x'"},
        {{"plus.fnt", "--csv"}, "fontreport: option '--csv' needs a value"},
        {{"--check", "abc", "plus.fnt"}, "fontreport: --check needs a whole number from 0 to 256, not 'abc'"},
        {{"--check", "257", "plus.fnt"}, "fontreport: --check needs a whole number from 0 to 256, not '257'"},
        {{"--check=-1", "plus.fnt"}, "fontreport: --check needs a whole number from 0 to 256, not '-1'"},
        {{"--help=yes"}, "fontreport: option '--help' takes no value"},
        {{"-c", "-", "-p", "-", "plus.fnt"}, "fontreport: only one output can go to standard output"},
        {{"--csv=", "plus.fnt"}, "fontreport: option '--csv' needs a file name"},
        {{"missing.fnt"}, "fontreport: missing.fnt: No such file or directory", false},
        {{"."}, "fontreport: .: Is a directory", false},
        {{"header.fnt"}, "fontreport: header.fnt: not a valid font file: no end mark within its first 113 references",
         false},
        {{"empty.fnt"}, "fontreport: empty.fnt: not a valid font file: no end mark within its first 113 references",
         false},
        // An output renamed onto the font would replace it; two outputs on
        // one name would leave only the last.
        {{"--csv", "plus.fnt", "plus.fnt"}, "fontreport: output 'plus.fnt' is the font file itself"},
        {{"--png=./plus.fnt", "plus.fnt"}, "fontreport: output './plus.fnt' is the font file itself"},
        {{"-c", "a.csv", "-j", "./a.csv", "plus.fnt"}, "fontreport: outputs 'a.csv' and './a.csv' are one file"},
    };
    ScratchDirectory directory;
    directory.write("plus.fnt", plus_font());
    directory.write("header.fnt", std::string(144, '\0'));
    directory.write("empty.fnt", "");
    for (const ErrorCase& c : cases) {
        const ReportRun run = run_report(c.args);
        EXPECT_EQ(run.status, kReportFailed) << c.message;
        EXPECT_EQ(run.err, c.message + "\n" + (c.usage ? "Try 'fontreport --help' for more information.\n" : ""));
    }
    EXPECT_EQ(names_in(directory.path()), (std::vector<std::string>{"empty.fnt", "header.fnt", "plus.fnt"}));
    EXPECT_EQ(read_file("plus.fnt"), plus_font());
    // A device is no file of its own: every output may go to /dev/null.
    EXPECT_EQ(run_report({"--csv", "/dev/null", "--json", "/dev/null", "plus.fnt"}).status, kReportDone);
}

// The validation takes anything with 0xFF where a record starts (a TrueType
// file may have one); what no font writer makes is refused, saying what.
TEST(FontreportErrorTest, WhatOnlyLooksLikeAFontIsRefused)
{
    const std::string records = plus_font().substr(144);
    const std::string end_mark_at = std::to_string(plus_font().size() - 1);
    const std::pair<std::string, std::string> cases[] = {
        {std::string("\0\1\0\0\0\x0C\0\x80", 8) + std::string(136, '\0') + records,
         "its header holds byte 1 at offset 1, where a font has text or zeros"},
        {std::string("\0A title", 8) + std::string(8, '\0') + "\x07" + std::string(127, '\0') + records,
         "its header holds byte 7 at offset 16, where a font has text or zeros"},
        {std::string("\0A title\x01", 9) + std::string(135, '\0') + records,
         "its header holds byte 1 at offset 8, where a font has text or zeros"},
        {plus_font() + "tail", "4 bytes follow its end mark at offset " + end_mark_at},
        {plus_font() + std::string(17000, '\0'), "it goes on past the 16528 bytes a font can hold"},
    };
    ScratchDirectory directory;
    for (const auto& [bytes, why] : cases) {
        directory.write("odd.fnt", bytes);
        const ReportRun run = run_report({"--csv", "out.csv", "odd.fnt"});
        EXPECT_EQ(run.status, kReportFailed) << why;
        EXPECT_EQ(run.err, "fontreport: odd.fnt: not an OCR font file: " + why + "\n");
        EXPECT_FALSE(std::filesystem::exists("out.csv"));
    }
    // Text in the header, of the writers' kinds, is a font's.
    for (const std::string& header : {std::string("\0OCR-B, codes 33-126", 21), std::string("Learned from a page")}) {
        directory.write("titled.fnt", header + std::string(144 - header.size(), '\0') + records);
        EXPECT_EQ(run_report({"--csv", "out.csv", "titled.fnt"}).status, kReportDone) << header;
    }
    // A real TrueType font that the validation happens to accept.
    const std::string face = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    if (std::filesystem::exists(face)) {
        const ReportRun run = run_report({face});
        EXPECT_EQ(run.status, kReportFailed);
        EXPECT_NE(run.err.find(": not an OCR font file: its header"), std::string::npos) << run.err;
    }
}

// 114 records: the end mark lies beyond what FontBuffer holds.
TEST(FontreportErrorTest, TooManyRecords)
{
    ScratchDirectory directory;
    std::string bytes(144, '\0');
    for (int i = 0; i < 114; ++i) bytes += record_bytes({static_cast<uint8_t>(33 + i), shape::kDot});
    bytes += '\xFF';
    directory.write("big.fnt", bytes);
    EXPECT_EQ(run_report({"--csv", "out.csv", "big.fnt"}).status, kReportFailed);
    EXPECT_FALSE(std::filesystem::exists("out.csv"));
}

// An output that cannot be written fails the run before any output is
// renamed into place: the CSV that could be written is not there, and an
// old file under its name is untouched.
TEST(FontreportErrorTest, AnUnwritableOutputLeavesTheOthersUnchanged)
{
    ScratchDirectory directory;
    directory.write("plus.fnt", plus_font());
    directory.write("pairs.csv", "old\n");
    const ReportRun run = run_report({"--csv", "pairs.csv", "--png", "no/such/dir/map.png", "plus.fnt"});
    EXPECT_EQ(run.status, kReportFailed);
    EXPECT_EQ(lines_of(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find("no/such/dir/map.png"), std::string::npos) << run.err;
    EXPECT_EQ(read_file("pairs.csv"), "old\n");
    EXPECT_EQ(names_in(directory.path()), (std::vector<std::string>{"pairs.csv", "plus.fnt"}));
}

// An invalid font leaves an existing output as it was.
TEST(FontreportErrorTest, AnInvalidFontWritesNothing)
{
    ScratchDirectory directory;
    directory.write("header.fnt", std::string(144, '\0'));
    directory.write("map.png", "old");
    EXPECT_EQ(run_report({"--png", "map.png", "--json", "pairs.json", "header.fnt"}).status, kReportFailed);
    EXPECT_EQ(read_file("map.png"), "old");
    EXPECT_EQ(names_in(directory.path()), (std::vector<std::string>{"header.fnt", "map.png"}));
}

}  // namespace
