// The CSV against the evaluator's own reports on the same font: the nearest
// neighbours of evaluation 2 and the error matrix of evaluation 4, read
// back from the printer bytes of a dialogue run, so the two programs can
// never disagree.
#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "tests/fonteval/dialogue_run.h"
#include "tests/support/paths.h"
#include "tests/tools/fontreport/report_run.h"

namespace {

struct CsvRow {
    int reference;
    std::string reference_char;
    int candidate;
    std::string candidate_char;
    int total;
    std::string position;
    int partial;
    bool nearest;
    bool variants;
};

std::vector<std::string> fields_of(const std::string& line)
{
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// The fixture fonts' display characters hold no comma or quote.
std::vector<CsvRow> read_csv(const std::string& path)
{
    const std::vector<std::string> lines = lines_of(read_file(path));
    EXPECT_FALSE(lines.empty());
    EXPECT_EQ(lines.at(0), "reference_code,reference_char,candidate_code,candidate_char,total_error,position,"
                           "partial_error,nearest,variants");
    std::vector<CsvRow> rows;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = fields_of(lines[i]);
        EXPECT_EQ(f.size(), 9u) << lines[i];
        if (f.size() != 9) continue;
        rows.push_back({std::stoi(f[0]), f[1], std::stoi(f[2]), f[3], std::stoi(f[4]), f[5], std::stoi(f[6]),
                        f[7] == "1", f[8] == "1"});
    }
    return rows;
}

// What the evaluator prints after its report header, up to the closing text.
std::string report_of(const std::string& printer, const std::string& header)
{
    const size_t start = printer.find(header);
    const size_t end = printer.find(text::kEnd);
    EXPECT_NE(start, std::string::npos);
    EXPECT_NE(end, std::string::npos);
    if (start == std::string::npos || end == std::string::npos) return {};
    return printer.substr(start + header.size(), end - start - header.size());
}

std::string evaluation_report(const std::string& font, const std::string& key, const std::string& header)
{
    const Transcript run = run_fonteval("Y" + font + "\r" + key + "\r");
    return report_of(run.printer, header);
}

std::string two_digits(int value)
{
    if (value > 99) return "**";
    return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

// The matrix's digit: 0-9, A-Z for 10-35, * above.
char base36(int total)
{
    if (total <= 9) return static_cast<char>('0' + total);
    if (total <= 35) return static_cast<char>('A' + total - 10);
    return '*';
}

// The references in code order, as the evaluations walk them.
std::vector<int> codes_of(const std::vector<CsvRow>& rows)
{
    std::vector<int> codes;
    for (const CsvRow& row : rows) {
        if (std::find(codes.begin(), codes.end(), row.reference) == codes.end()) codes.push_back(row.reference);
    }
    std::sort(codes.begin(), codes.end());
    return codes;
}

void expect_agreement(const std::string& font_bytes_of_test)
{
    ScratchDirectory directory;
    directory.write("font.fnt", font_bytes_of_test);
    const ReportRun report = run_report({"--csv", "pairs.csv", "font.fnt"});
    ASSERT_EQ(report.status, kReportDone) << report.err;
    const std::vector<CsvRow> rows = read_csv("pairs.csv");
    const std::vector<int> codes = codes_of(rows);
    ASSERT_GE(codes.size(), 2u);
    ASSERT_EQ(rows.size(), codes.size() * (codes.size() - 1));
    std::map<std::pair<int, int>, const CsvRow*> pairs;
    std::map<int, std::string> shown;
    for (const CsvRow& row : rows) {
        pairs[{row.reference, row.candidate}] = &row;
        shown[row.reference] = row.reference_char;
    }

    // Evaluation 4: the header row, then one row a reference, entry (R, U)
    // the total of U measured against R; the diagonal is "0".
    const std::string matrix = evaluation_report("font.fnt", "4", text::kMatrixTitle);
    std::string expected = "";
    for (int code : codes) expected += shown[code];
    expected += "\r\n";
    for (int r : codes) {
        expected += "\r\n" + shown[r] + " ";
        for (int u : codes) expected += u == r ? '0' : base36(pairs[{r, u}]->total);
    }
    EXPECT_EQ(matrix, expected);

    // Evaluation 2: each reference, its nearest neighbour and that total.
    const std::string nearest = evaluation_report("font.fnt", "2", text::kNearestHeader);
    expected.clear();
    for (int r : codes) {
        const CsvRow* neighbour = nullptr;
        for (int u : codes) {
            if (u != r && pairs[{r, u}]->nearest) {
                EXPECT_EQ(neighbour, nullptr) << "two nearest neighbours of " << r;
                neighbour = pairs[{r, u}];
            }
        }
        expected += "\r\n   " + shown[r] + "         " + (neighbour ? neighbour->candidate_char : " ") +
                    "         " + (neighbour ? two_digits(neighbour->total) : "**");
    }
    EXPECT_EQ(nearest, expected);
}

TEST(FontreportAgreesWithFontevalTest, FixtureFontWithAVariant)
{
    expect_agreement(plus_font_with_variant());
}

// Equal totals go to the lower code in the evaluation: here E and F, two
// copies of one shape, are both nearest to L at the same total.
TEST(FontreportAgreesWithFontevalTest, EqualTotalsInFileOrderOtherThanCodeOrder)
{
    const std::vector<Box> ell = {{8, 6, 9, 25}, {8, 24, 20, 25}};
    const std::vector<Box> eff = {{8, 6, 9, 25}, {8, 6, 20, 7}};
    expect_agreement(font_bytes({{'L', ell}, {'F', eff}, {'E', eff}, {'H', shape::kBar}}));
}

TEST(FontreportAgreesWithFontevalTest, BundledSampleFont)
{
    expect_agreement(read_file(source_path("samples/sample.fnt")));
}

// The CSV's own columns on a pair worked out by hand (see
// pair_error_test.cpp): the low bar, code 7 standing for H, against H.
TEST(FontreportAgreesWithFontevalTest, RowsCarryPositionPartialAndVariants)
{
    ScratchDirectory directory;
    directory.write("font.fnt", plus_font_with_variant());
    ASSERT_EQ(run_report({"--csv=pairs.csv", "font.fnt"}).status, kReportDone);
    const std::vector<CsvRow> rows = read_csv("pairs.csv");
    int checked = 0;
    for (const CsvRow& row : rows) {
        if (row.reference == 'H' && row.candidate == 7) {
            EXPECT_EQ(row.reference_char, "H");
            EXPECT_EQ(row.candidate_char, "H");
            EXPECT_EQ(row.total, 0);
            EXPECT_EQ(row.position, "1");
            EXPECT_EQ(row.partial, 0);
            EXPECT_TRUE(row.variants);
            EXPECT_FALSE(row.nearest);  // a candidate that stands for H is no neighbour of H
            ++checked;
        }
        if (row.reference == 'H' && row.candidate == 'V') {
            EXPECT_EQ(row.total, 48);
            EXPECT_EQ(row.position, "0");
            EXPECT_EQ(row.partial, 32);  // H's 40 pixels less the 8 in V's dilation
            EXPECT_FALSE(row.variants);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 2);
}

}  // namespace
