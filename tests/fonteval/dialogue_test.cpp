// The dialogue around the evaluations: the printer question, the choice of
// a font, the menu, the threshold entry, the closing texts and the ways the
// program ends.
#include <gtest/gtest.h>

#include <filesystem>

#include "fonteval/dialogue.h"
#include "ocr/engine.h"
#include "tests/fonteval/dialogue_run.h"
#include "tests/fonteval/font_fixture.h"
#include "tests/support/fake_console.h"

namespace {

// A font without references: its reports have headers and nothing else.
const std::string kEmptyFont = std::string(144, '\0') + '\xFF';

class DialogueTest : public ::testing::Test {
protected:
    ScratchDirectory directory;
};

TEST_F(DialogueTest, OnlyAnUpperCaseYTurnsThePrinterOn)
{
    directory.write("e.fnt", kEmptyFont);
    struct Case {
        char answer;
        bool printing;
    };
    for (const Case c : {Case{'Y', true}, Case{'y', false}, Case{'N', false}, Case{'\r', false}}) {
        SCOPED_TRACE(std::string("answer ") + c.answer);
        const Transcript run = run_fonteval(std::string(1, c.answer) + "e.fnt\r2\r");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.screen, text::kPrinterQuestion + c.answer + text::kHeader + text::kFontPrompt +
                                  "e.fnt" + text::kMenu + "2" + text::kNearestHeader + text::kEnd +
                                  text::kMore + "\r" + text::kHeader + text::kFontPrompt);
        // The header, the font's name, the report and the closing text go to
        // the printer; the dialogue itself never does.
        const std::string printed = text::kHeader + text::kSelectedFont + "e.fnt" + text::kNearestHeader +
                                    text::kEnd + text::kHeader;
        EXPECT_EQ(run.printer, c.printing ? printed : "");
    }
}

TEST_F(DialogueTest, RejectedFontsAreAskedForAgainWithoutAnotherHeader)
{
    directory.write("e.fnt", kEmptyFont);
    directory.write("noend.fnt", std::string(144 + 144, '\0'));  // no end mark
    std::filesystem::create_directory(directory.path() / "dir");  // opens, cannot be read
    const Transcript run = run_fonteval("Ynosuch.fnt\rnoend.fnt\rdir\r\re.fnt\r3");
    EXPECT_EQ(run.status, 0);
    std::string expected = text::kPrinterQuestion + "Y" + text::kHeader;
    for (const char* name : {"nosuch.fnt", "noend.fnt", "dir", ""}) {
        expected += text::kFontPrompt + name + text::kFontInvalid;
    }
    expected += text::kFontPrompt + "e.fnt" + text::kMenu + "3" + text::kLowErrorHeader + text::kEnd +
                text::kMore;
    EXPECT_EQ(run.screen, expected);
    // Nothing of the rejections reaches the printer.
    EXPECT_EQ(run.printer, text::kHeader + text::kSelectedFont + "e.fnt" + text::kLowErrorHeader + text::kEnd);
}

int open_descriptors()
{
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

TEST_F(DialogueTest, FontFileIsClosedWhetherOrNotItLoads)
{
    directory.write("e.fnt", kEmptyFont);
    directory.write("noend.fnt", std::string(300, '\0'));
    std::filesystem::create_directory(directory.path() / "dir");
    const int before = open_descriptors();
    run_fonteval("Ydir\rnoend.fnt\re.fnt\r");
    EXPECT_EQ(open_descriptors(), before);
}

TEST_F(DialogueTest, AnyOtherMenuKeyShowsTheMenuAgain)
{
    directory.write("e.fnt", kEmptyFont);
    const Transcript run = run_fonteval("ye.fnt\r5x\r4");
    EXPECT_EQ(run.screen, text::kPrinterQuestion + "y" + text::kHeader + text::kFontPrompt + "e.fnt" +
                              text::kMenu + "5" + text::kMenu + "x" + text::kMenu + "\r" + text::kMenu + "4" +
                              text::kMatrixTitle + "\r\n" + text::kEnd + text::kMore);
}

// An empty font keeps the report out of the way: the threshold is what is
// looked at. The screen shows the keys as typed; the printer the value.
TEST_F(DialogueTest, ThresholdEntry)
{
    directory.write("e.fnt", kEmptyFont);
    struct Case {
        const char* keys;      // after the menu key
        const char* shown;     // the prompts and echoes on the screen
        const char* printed;   // the threshold on the printer
    };
    const std::string p = text::kThresholdPrompt;
    const Case cases[] = {
        {"\r", "\r", "00"},
        {"7\r", "7\r", "07"},
        {"42", "42", "42"},
        {"99", "99", "99"},
        // A key that is neither a digit nor Return, first or second, asks
        // again; no further key of that entry is read.
        {"x4x12", "x\x01" "4x\x01" "12", "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        std::string shown = c.shown;
        // \x01 marks a new prompt in the expected echoes.
        std::string screen_echo;
        for (char ch : shown) screen_echo += ch == '\x01' ? p : std::string(1, ch);
        const Transcript run = run_fonteval(std::string("Ye.fnt\r1") + c.keys + "\r");
        EXPECT_EQ(run.screen, text::kPrinterQuestion + "Y" + text::kHeader + text::kFontPrompt + "e.fnt" +
                                  text::kMenu + "1" + p + screen_echo + text::kPartialHeader + text::kEnd +
                                  text::kMore + "\r" + text::kHeader + text::kFontPrompt);
        EXPECT_EQ(run.printer, text::kHeader + text::kSelectedFont + "e.fnt" +
                                   text::threshold_echo(c.printed) + text::kPartialHeader + text::kEnd +
                                   text::kHeader);
    }
}

TEST_F(DialogueTest, ControlCAtTheMenuEndsTheProgram)
{
    directory.write("e.fnt", kEmptyFont);
    const Transcript run = run_fonteval("Ye.fnt\r\x03" "2");
    EXPECT_EQ(run.status, 130);
    EXPECT_EQ(run.screen, text::kPrinterQuestion + "Y" + text::kHeader + text::kFontPrompt + "e.fnt" +
                              text::kMenu + text::kBreak);
    EXPECT_EQ(run.printer, text::kHeader + text::kSelectedFont + "e.fnt");
}

TEST_F(DialogueTest, ControlCWhileAReportIsWrittenEndsTheProgram)
{
    directory.write("plus.fnt", plus_font());
    ocr = OcrEngine{};
    FakeConsole console("nplus.fnt\r4\r");
    const size_t before_report = (text::kPrinterQuestion + "n" + text::kHeader + text::kFontPrompt +
                                  "plus.fnt" + text::kMenu + "4")
                                     .size();
    console.break_after(before_report + text::kMatrixTitle.size() + 3);
    EXPECT_EQ(run_until_end([] { fonteval_main(); }), 130);
    EXPECT_EQ(console.screen().substr(before_report), text::kMatrixTitle + "DHP" + text::kBreak);
    EXPECT_EQ(console.keys_left(), 1u);
}

TEST_F(DialogueTest, ControlCAtTheFileNameEndsTheProgram)
{
    const Transcript run = run_fonteval("Yab\x03");
    EXPECT_EQ(run.status, 130);
    EXPECT_EQ(run.screen, text::kPrinterQuestion + "Y" + text::kHeader + text::kFontPrompt + "ab" + text::kBreak);
    EXPECT_EQ(run.printer, text::kHeader);
}

// After an evaluation the whole cycle comes again, a new page on the
// printer, a font chosen anew and named again, without the printer question.
TEST_F(DialogueTest, EachEvaluationChoosesItsFontAgain)
{
    directory.write("e.fnt", kEmptyFont);
    directory.write("one.fnt", font_bytes({{'H', shape::kBar}}));
    const Transcript run = run_fonteval("Ye.fnt\r2xone.fnt\r4");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.screen, text::kPrinterQuestion + "Y" + text::kHeader + text::kFontPrompt + "e.fnt" + text::kMenu +
                              "2" + text::kNearestHeader + text::kEnd + text::kMore + "x" + text::kHeader +
                              text::kFontPrompt + "one.fnt" + text::kMenu + "4" + text::kMatrixTitle + "H\r\n" +
                              "\r\nH 0" + text::kEnd + text::kMore);
    EXPECT_EQ(run.printer, text::kHeader + text::kSelectedFont + "e.fnt" + text::kNearestHeader + text::kEnd +
                               text::kHeader + text::kSelectedFont + "one.fnt" + text::kMatrixTitle + "H\r\n" +
                               "\r\nH 0" + text::kEnd);
}

// The limits stored in the file (hi 5, lo 13 in every fixture record) are
// replaced in memory by 99 and 0; the file keeps them.
TEST_F(DialogueTest, ErrorLimitsAreResetInMemoryOnly)
{
    const std::string font = plus_font();
    directory.write("plus.fnt", font);
    run_fonteval("Yplus.fnt\r");
    for (int slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(ocr.font.slots[slot].hi_error_abort, 99);
        EXPECT_EQ(ocr.font.slots[slot].lo_error_abort, 0);
        EXPECT_EQ(ocr.font.slots[slot].accept_limit, 25);
    }
    EXPECT_EQ(ocr.font.slots[4].mark, 0xFF);
    EXPECT_EQ(read_file(directory.path() / "plus.fnt"), font);
}

}  // namespace
