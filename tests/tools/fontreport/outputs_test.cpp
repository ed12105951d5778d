// The JSON document, records that no evaluation measures, standard output,
// and the help text, through the built program where a stream matters.
#include <gtest/gtest.h>

#include "tests/support/paths.h"
#include "tests/tools/fontreport/report_run.h"

namespace {

std::string program_output(const std::string& arguments)
{
    const std::string command = binary_path("tools/fontreport/fontreport") + " " + arguments + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    pclose(pipe);
    return out;
}

// The variant font: H's nearest is P at 16 (the low bar, code 7, stands
// for H and is passed over); the low bar's nearest is H at 0.
TEST(FontreportOutputsTest, JsonDocument)
{
    ScratchDirectory directory;
    directory.write("font.fnt", plus_font_with_variant());
    ASSERT_EQ(run_report({"--json", "pairs.json", "font.fnt"}).status, kReportDone);
    const std::string json = read_file("pairs.json");
    EXPECT_EQ(json.rfind("{\n  \"font\": \"font.fnt\",\n  \"hi_error_abort\": 99,\n  \"lo_error_abort\": 0,\n", 0), 0u)
        << json;
    EXPECT_NE(json.find("{\"slot\": 1, \"code\": 72, \"char\": \"H\", \"nearest\": {\"code\": 80, \"char\": \"P\", "
                        "\"total_error\": 16}}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("{\"slot\": 4, \"code\": 7, \"char\": \"H\", \"nearest\": {\"code\": 72, \"char\": \"H\", "
                        "\"total_error\": 0}}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("{\"reference_code\": 72, \"reference_char\": \"H\", \"candidate_code\": 86, "
                        "\"candidate_char\": \"V\", \"total_error\": 48, \"position\": 0, \"partial_error\": 32, "
                        "\"variants\": false}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"left_out\": []\n}\n"), std::string::npos) << json;
    // Well-formed, and 5 x 4 pairs.
    const std::string check = "python3 -c 'import json,sys; d=json.load(open(\"pairs.json\")); "
                              "sys.exit(0 if len(d[\"pairs\"]) == 20 and len(d[\"references\"]) == 5 else 1)'";
    EXPECT_EQ(std::system(check.c_str()), 0);
}

// A second record of a code and a record of code 0 are never measured by
// the evaluations: they are named on standard error and left out.
TEST(FontreportOutputsTest, RecordsLeftOut)
{
    ScratchDirectory directory;
    directory.write("font.fnt", font_bytes({{'H', shape::kBar}, {0, shape::kDot}, {'V', shape::kPost},
                                            {'H', shape::kPlus}, {254, shape::kDot}}));
    const ReportRun run = run_report({"--csv", "pairs.csv", "--json", "pairs.json", "font.fnt"});
    EXPECT_EQ(run.status, kReportDone);
    EXPECT_EQ(lines_of(run.err), (std::vector<std::string>{
                                     "fontreport: record 1 (code 0) is left out: only codes 1-253 are measured",
                                     "fontreport: record 3 (code 72) is left out: record 0 has the same code",
                                     "fontreport: record 4 (code 254) is left out: only codes 1-253 are measured",
                                 }));
    const std::vector<std::string> csv = lines_of(read_file("pairs.csv"));
    ASSERT_EQ(csv.size(), 3u);
    EXPECT_EQ(csv[1], "72,H,86,V,48,0,32,1,0");
    EXPECT_EQ(csv[2], "86,V,72,H,48,0,16,1,0");
    EXPECT_NE(read_file("pairs.json").find("{\"slot\": 3, \"code\": 72, \"reason\": \"an earlier record has this "
                                           "code\", \"earlier_slot\": 0}"),
              std::string::npos);
}

// Characters a CSV must quote, and display characters of the console's
// character set above 127, in UTF-8.
TEST(FontreportOutputsTest, CsvQuotingAndCharacterSet)
{
    ScratchDirectory directory;
    directory.write("font.fnt", font_bytes({{',', shape::kBar}, {'"', shape::kPost}, {0x9C, shape::kDot}}));
    ASSERT_EQ(run_report({"-cpairs.csv", "font.fnt"}).status, kReportDone);
    const std::vector<std::string> csv = lines_of(read_file("pairs.csv"));
    ASSERT_EQ(csv.size(), 7u);
    EXPECT_EQ(csv[1].rfind("44,\",\",34,\"\"\"\",", 0), 0u) << csv[1];
    EXPECT_EQ(csv[2].rfind("44,\",\",156,\xC2\xA3,", 0), 0u) << csv[2];  // CP437 0x9C is the pound sign
}

TEST(FontreportOutputsTest, StandardOutputAndHelp)
{
    ScratchDirectory directory;
    directory.write("plus.fnt", plus_font());
    const std::string csv = program_output("plus.fnt");
    EXPECT_EQ(csv.rfind("reference_code,reference_char,candidate_code,", 0), 0u) << csv;
    EXPECT_EQ(lines_of(csv).size(), 13u);
    EXPECT_EQ(program_output("--json - plus.fnt").rfind("{\n  \"font\": \"plus.fnt\"", 0), 0u);
    EXPECT_EQ(program_output("-p - plus.fnt").substr(0, 8), "\x89PNG\r\n\x1A\n");
    const std::string help = program_output("--help");
    for (const char* option : {"--csv FILE", "--json FILE", "--png FILE", "--check N", "--help"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    // The gate's one departure from "any two references" is said.
    EXPECT_NE(help.find("Pairs of variants are not\n                    checked"), std::string::npos) << help;
    EXPECT_TRUE(std::filesystem::is_regular_file("plus.fnt"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()), std::filesystem::directory_iterator{}),
              1);
}

}  // namespace

namespace {

// A font of no references and one of one: no pairs, no neighbour, and a
// heat map of one grey cell or of the legend alone.
TEST(FontreportOutputsTest, FontsTooSmallForPairs)
{
    ScratchDirectory directory;
    directory.write("empty.fnt", font_bytes({}));
    directory.write("one.fnt", font_bytes({{'H', shape::kBar}}));
    ASSERT_EQ(run_report({"-c", "e.csv", "-j", "e.json", "-p", "e.png", "--check", "256", "empty.fnt"}).status,
              kReportDone);
    EXPECT_EQ(lines_of(read_file("e.csv")).size(), 1u);
    EXPECT_EQ(read_file("e.json"), "{\n  \"font\": \"empty.fnt\",\n  \"hi_error_abort\": 99,\n  \"lo_error_abort\": 0,\n"
                                   "  \"references\": [],\n  \"pairs\": [],\n  \"left_out\": []\n}\n");
    ASSERT_EQ(run_report({"-c", "o.csv", "-j", "o.json", "-p", "o.png", "--check", "256", "one.fnt"}).status,
              kReportDone);
    EXPECT_EQ(lines_of(read_file("o.csv")).size(), 1u);
    EXPECT_NE(read_file("o.json").find("\"nearest\": null}"), std::string::npos);
    EXPECT_EQ(read_file("o.png").substr(0, 8), "\x89PNG\r\n\x1A\n");
}

}  // namespace
