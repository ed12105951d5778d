// The font a report is made of: read as the tools read fonts, measured with
// the evaluations' limits.
#include <gtest/gtest.h>

#include "tests/tools/fontreport/report_run.h"
#include "tools/fontreport/report_font.h"

namespace {

// The evaluations' limits, not the file's (the fixture stores
// hi_error_abort 5, which would abort every pair above).
TEST(FontreportLoadTest, LimitsAreTheEvaluations)
{
    ScratchDirectory directory;
    directory.write("plus.fnt", plus_font());
    ocr = OcrEngine{};
    std::string error;
    ASSERT_TRUE(load_report_font("plus.fnt", &error)) << error;
    for (uint16_t slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(ocr_record(slot).hi_error_abort, 99);
        EXPECT_EQ(ocr_record(slot).lo_error_abort, 0);
    }
}

}  // namespace
