// Font files that are not what a font builder writes, typed at the fonteval
// prompt: each gets the invalid-font message and the prompt again, or the
// report its records define. The whole suite also runs under the address
// and undefined-behaviour sanitizers, which catch any read outside a buffer.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "ocr/ocr.h"
#include "tests/fonteval/dialogue_run.h"
#include "tests/fonteval/font_fixture.h"

namespace {

const std::string kHeaderBytes(144, '\0');
const std::string kEndMark = "\xFF";

std::string record(uint8_t code, std::vector<Box> boxes) { return record_bytes({code, std::move(boxes)}); }

// A record whose stored extents do not describe its bitmap.
std::string record_with_extents(uint8_t code, std::vector<Box> boxes, uint8_t top_offset, uint8_t ink_height)
{
    std::string bytes = record(code, std::move(boxes));
    bytes[2] = static_cast<char>(ink_height);
    bytes[11] = static_cast<char>(top_offset);
    return bytes;
}

std::string repeat(int n, const std::string& bytes)
{
    std::string out;
    for (int i = 0; i < n; ++i) out += bytes;
    return out;
}

// 113 records of one 3 x 3 box, codes 33 to 145, so that every display
// character is the code itself.
std::string records_33_up(int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) out += record(static_cast<uint8_t>(33 + i), {{4, 4, 6, 6}});
    return out;
}

// The nearest-neighbour line of a reference: its character in column 4,
// the neighbour's in column 14, the total error in columns 24-25.
std::string nearest(char reference, char neighbor, const std::string& error)
{
    return std::string("\r\n   ") + reference + "         " + neighbor + "         " + error;
}

// Far-apart boxes: every ink pixel of one is an error against the other at
// all nine positions, so a pair's total error is the sum of their pixels.
const std::vector<Box> kFour = {{2, 2, 3, 3}};       // 4 pixels, top left
const std::vector<Box> kThree = {{20, 20, 22, 20}};  // 3 pixels, bottom right
const std::vector<Box> kNine = {{4, 4, 6, 6}};       // 9 pixels, rows 4-6

struct FontCase {
    const char* name;
    std::string bytes;
    bool valid;
    std::string nearest_lines;  // the report of evaluation 2 when valid
};

std::vector<FontCase> font_cases()
{
    std::string lines_113 = nearest('!', '"', "00");
    for (int code = 34; code < 33 + 113; ++code) lines_113 += nearest(static_cast<char>(code), '!', "00");
    return {
        {"empty file", "", false, ""},
        {"header only", kHeaderBytes, false, ""},
        {"no end mark", kHeaderBytes + record('A', kFour) + record('B', kThree), false, ""},
        {"114 records, end mark past the buffer", kHeaderBytes + records_33_up(113) + record('z', kFour) + kEndMark,
         false, ""},
        {"113 records, end mark in slot 113", kHeaderBytes + records_33_up(113) + kEndMark, true, lines_113},
        // A's stored band is row 31 alone (empty) or lies past the frame:
        // its reference side finds nothing; its sample side still counts
        // all 9 of its pixels against the empty B.
        {"band from row 31 for 32 rows",
         kHeaderBytes + record_with_extents('A', kNine, 124, 32) + record('B', {}) + kEndMark, true,
         nearest('A', 'B', "00") + nearest('B', 'A', "09")},
        {"band past the frame",
         kHeaderBytes + record_with_extents('A', kNine, 255, 255) + record('B', {}) + kEndMark, true,
         nearest('A', 'B', "00") + nearest('B', 'A', "09")},
        // The code 255 record is A's twin: measured, it would be A's
        // nearest neighbour with an error of 0.
        {"code 255", kHeaderBytes + record(255, kThree) + record('A', kThree) + record('B', kNine) + kEndMark, true,
         nearest('A', 'B', "12") + nearest('B', 'A', "12")},
        // The second record of each code would make the pair's error 0.
        {"every code twice",
         kHeaderBytes + record('A', kFour) + record('B', kThree) + record('A', kThree) + record('B', kFour) +
             kEndMark,
         true, nearest('A', 'B', "07") + nearest('B', 'A', "07")},
        {"every record code 0",
         kHeaderBytes + repeat(3, record(0, kFour)) + kEndMark, true, ""},
    };
}

void PrintTo(const FontCase& c, std::ostream* os) { *os << c.name; }

class BadFont : public ::testing::TestWithParam<FontCase> {};

TEST_P(BadFont, IsRejectedOrGivesItsReport)
{
    const FontCase& c = GetParam();
    ScratchDirectory directory;
    directory.write("f.fnt", c.bytes);
    const Transcript run = run_fonteval("nf.fnt\r2\r");
    EXPECT_EQ(run.status, 0);
    const std::string after_name = text::kFontPrompt + "f.fnt";
    if (!c.valid) {
        // The keys after the name are taken as the next name, which names
        // no file.
        EXPECT_EQ(run.screen, text::kPrinterQuestion + "n" + text::kHeader + after_name + text::kFontInvalid +
                                  text::kFontPrompt + "2" + text::kFontInvalid + text::kFontPrompt);
        return;
    }
    EXPECT_EQ(run.screen, text::kPrinterQuestion + "n" + text::kHeader + after_name + text::kMenu + "2" +
                              text::kNearestHeader + c.nearest_lines + text::kEnd + text::kMore + "\r" +
                              text::kHeader + text::kFontPrompt);
    EXPECT_EQ(run.printer, "");
}

std::string case_name(const ::testing::TestParamInfo<FontCase>& info)
{
    std::string name = info.param.name;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Fonts, BadFont, ::testing::ValuesIn(font_cases()), case_name);

// Every evaluation of each accepted odd font runs to its end.
TEST(BadFontEvaluations, EveryEvaluationEnds)
{
    for (const FontCase& c : font_cases()) {
        if (!c.valid) continue;
        SCOPED_TRACE(c.name);
        ScratchDirectory directory;
        directory.write("f.fnt", c.bytes);
        for (const char* selection : {"110", "2", "3", "4"}) {
            SCOPED_TRACE(selection);
            const Transcript run = run_fonteval(std::string("nf.fnt\r") + selection + "\r");
            EXPECT_EQ(run.status, 0);
            EXPECT_NE(run.screen.find(text::kEnd + text::kMore), std::string::npos);
        }
    }
}

// The tables of an odd font as the engine builds them: a record of code 255
// is never found, the first record of a duplicated code is.
TEST(BadFontTables, Code255AndDuplicates)
{
    ScratchDirectory directory;
    directory.write("f.fnt", kHeaderBytes + record(255, kNine) + record('A', kFour) + record('A', kThree) + kEndMark);
    ocr = OcrEngine{};
    std::strcpy(ocr.file.file_name, "f.fnt");
    uint16_t bytes_read = 0;
    ASSERT_TRUE(font_reload(&bytes_read));
    EXPECT_EQ(bytes_read, 144u * 4 + 1);
    ASSERT_TRUE(OCR0());
    EXPECT_EQ(ocr.record_count, 3);
    EXPECT_EQ(ocr_find_reference(255), kNoRecord);
    EXPECT_EQ(ocr_find_reference('A'), 1);
}

}  // namespace
