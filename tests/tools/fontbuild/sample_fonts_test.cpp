// Fonts built from real fonts in the hands of fonteval: the OCR-A sample in
// samples/ validated by OCR0 and evaluated for nearest neighbours, and a
// font built here from the system's DejaVu Sans Mono.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "ocr/ocr.h"
#include "tests/fonteval/dialogue_run.h"
#include "tests/support/paths.h"
#include "tests/tools/fontbuild/fontbuild_fixture.h"
#include "tools/fonts/font_output.h"

namespace {

// One line of the nearest-neighbour report: "\r\n   R         U         NN".
struct NearestLine {
    char reference;
    char neighbour;
    std::string error;
};

// The report lines between the evaluation's header and its closing text;
// fails the test when the text around them is not the dialogue's.
std::vector<NearestLine> nearest_lines(const std::string& screen, const std::string& font_name)
{
    const std::string before = text::kPrinterQuestion + "Y" + text::kHeader + text::kFontPrompt + font_name +
                               text::kMenu + "2" + text::kNearestHeader;
    const std::string after = text::kEnd + text::kMore + "\r" + text::kHeader + text::kFontPrompt;
    std::vector<NearestLine> lines;
    EXPECT_EQ(screen.substr(0, before.size()), before);
    EXPECT_GE(screen.size(), before.size() + after.size());
    if (screen.size() < before.size() + after.size()) return lines;
    EXPECT_EQ(screen.substr(screen.size() - after.size()), after);
    const std::string report = screen.substr(before.size(), screen.size() - before.size() - after.size());
    constexpr size_t kLine = 27;
    EXPECT_EQ(report.size() % kLine, 0u);
    for (size_t at = 0; at + kLine <= report.size(); at += kLine) {
        const std::string line = report.substr(at, kLine);
        EXPECT_EQ(line.substr(0, 5), "\r\n   ");
        EXPECT_EQ(line.substr(6, 9), std::string(9, ' '));
        EXPECT_EQ(line.substr(16, 9), std::string(9, ' '));
        lines.push_back({line[5], line[15], line.substr(25, 2)});
    }
    return lines;
}

// What can be seen on a sheet of a font of printable ASCII where no two
// glyphs are alike: one line a reference, in code order; every reference
// has a neighbour other than itself; no two references cover each other
// completely (no total error 00), and every total fits two digits.
void expect_every_reference_has_a_distinct_neighbour(const std::vector<NearestLine>& lines)
{
    ASSERT_EQ(lines.size(), 94u);
    for (size_t i = 0; i < lines.size(); ++i) {
        const NearestLine& line = lines[i];
        SCOPED_TRACE(std::string("reference ") + line.reference);
        EXPECT_EQ(line.reference, static_cast<char>(33 + i));
        EXPECT_GE(line.neighbour, 33);
        EXPECT_LE(line.neighbour, 126);
        EXPECT_NE(line.neighbour, line.reference);
        ASSERT_EQ(line.error.size(), 2u);
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(line.error[0])) &&
                    std::isdigit(static_cast<unsigned char>(line.error[1])))
            << line.error;
        EXPECT_NE(line.error, "00");
    }
}

// The total error of a pair is the same whichever of the two is the
// reference, as long as no displacement pushes ink out of the frame: rows
// beyond it are kept, columns are not, and no OCR-A glyph is wider than 15
// columns (see its sheet). So a reference's nearest
// neighbour is at least as near to something as it is to that reference.
void expect_neighbours_are_no_farther_back(const std::vector<NearestLine>& lines)
{
    std::map<char, const NearestLine*> by_reference;
    for (const NearestLine& line : lines) by_reference[line.reference] = &line;
    for (const NearestLine& line : lines) {
        const NearestLine* back = by_reference[line.neighbour];
        ASSERT_NE(back, nullptr);
        EXPECT_LE(std::stoi(back->error), std::stoi(line.error)) << line.reference << " -> " << line.neighbour;
    }
}

TEST(SampleFontsTest, OcrASampleIsValidWithItsDerivedLimits)
{
    ocr = OcrEngine{};
    std::string error;
    ASSERT_TRUE(read_font_file(source_path("samples/ocr-a.fnt"), &error)) << error;
    // Its sheet: 94 references labelled 33 to 126 in order, and nothing else.
    EXPECT_EQ(ocr.record_count, 94);
    EXPECT_EQ(ocr.file.bytes_read, 144u * 95 + 1);
    for (int code = 33; code <= 126; ++code) {
        SCOPED_TRACE(code);
        ASSERT_EQ(ocr_find_reference(static_cast<uint8_t>(code)), code - 33);
        const ReferenceRecord& record = ocr_record(static_cast<uint16_t>(code - 33));
        EXPECT_EQ(record.display_char, 0);
        EXPECT_GE(record.accept_limit, 6);
        EXPECT_LE(record.accept_limit, 25);
        EXPECT_EQ(record.lo_error_abort, (record.accept_limit + 1) / 2);
        EXPECT_GE(record.hi_error_abort, record.accept_limit + 5);
        EXPECT_GT(record.ink_height, 0);
        EXPECT_LE(record.top_offset / 4 + record.ink_height, 32);
    }
    for (const int code : {0, 32, 127, 253}) EXPECT_EQ(ocr_find_reference(static_cast<uint8_t>(code)), kNoRecord);
}

TEST(SampleFontsTest, OcrANearestNeighboursAreTheLookAlikesOfItsSheet)
{
    ScratchFolder folder(true);
    std::filesystem::copy_file(source_path("samples/ocr-a.fnt"), folder.file("ocr-a.fnt"));
    const Transcript run = run_fonteval("Yocr-a.fnt\r2\r");
    EXPECT_EQ(run.status, 0);
    const std::vector<NearestLine> lines = nearest_lines(run.screen, "ocr-a.fnt");
    expect_every_reference_has_a_distinct_neighbour(lines);
    expect_neighbours_are_no_farther_back(lines);
    // Shapes that the sheet shows nearly alike are each other's nearest:
    // the two small marks on the baseline, the colon and the semicolon, the
    // one and the small l, the h and the n.
    std::map<char, char> nearest;
    for (const NearestLine& line : lines) nearest[line.reference] = line.neighbour;
    for (const auto& [a, b] : {std::pair{',', '.'}, std::pair{':', ';'}, std::pair{'1', 'l'}, std::pair{'h', 'n'}}) {
        EXPECT_EQ(nearest[a], b) << a;
        EXPECT_EQ(nearest[b], a) << b;
    }
    // The printer receives the same report.
    const size_t start = run.screen.find(text::kNearestHeader);
    const size_t end = run.screen.find(text::kEnd);
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(run.printer, text::kHeader + text::kSelectedFont + "ocr-a.fnt" + run.screen.substr(start, end - start) +
                               text::kEnd + text::kHeader);
}

TEST(SampleFontsTest, FontBuiltFromDejaVuSansMonoIsLoadedAndEvaluated)
{
    ScratchFolder folder(true);
    const ProgramRun build =
        run_fontbuild({"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", folder.file("dejavu.fnt")});
    ASSERT_EQ(build.status, 0) << build.err;
    const Transcript run = run_fonteval("Ydejavu.fnt\r2\r");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.screen.find(text::kFontInvalid), std::string::npos);
    expect_every_reference_has_a_distinct_neighbour(nearest_lines(run.screen, "dejavu.fnt"));
}

}  // namespace
