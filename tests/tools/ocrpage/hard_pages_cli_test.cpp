// ocrpage on pages as scanners deliver them, run as a user runs it: faint
// grey ink cut by the page's own light, a forced threshold that loses the
// ink said so, and a page scanned askew read level.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <string>

#include "tests/tools/ocrpage/cli_run.h"
#include "tests/tools/ocrpage/text_pages.h"
#include "text/utf8.h"
#include "tools/imageio/rotate.h"

namespace {

const std::u32string kLetter =
    U"INVOICE 2024-117: 3 X WIDGETS AT 12.50 EACH\n"
    U"SHIP 14 CRATES TO DOCK 9 BEFORE 17:30 TODAY\n"
    U"THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG\n"
    U"PAID IN FULL ON 2024-03-08, REF. 7741-B\n";

std::string utf8(const std::u32string& s)
{
    return to_utf8(s);
}

class OcrpageHardPages : public OcrpageRun {
protected:
    void SetUp() override
    {
        if (access(kOcrBFace, R_OK) != 0) GTEST_SKIP() << "OCR-B not installed";
        OcrpageRun::SetUp();
    }
};

TEST_F(OcrpageHardPages, FaintGreyInkReadByThePagesOwnLight)
{
    write_pgm_file(path("faint.pgm"), grey_page(ocrb_page(kLetter, 42), 200));
    const CliOutcome r = run("--json " + path("faint.json") + " " + font() + " " + path("faint.pgm"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, utf8(kLetter));
    EXPECT_EQ(r.err, "");
    const std::string json = slurp(path("faint.json"));
    EXPECT_NE(json.find("\"grey\": true"), std::string::npos) << json.substr(0, 400);
    // Otsu or Sauvola, whichever read better; never the fixed cut.
    EXPECT_EQ(json.find("\"binarization\": \"threshold\""), std::string::npos) << json.substr(0, 400);
    EXPECT_NE(json.find("\"binarization\": \""), std::string::npos);
    EXPECT_NE(json.find("\"warnings\": []"), std::string::npos);
}

TEST_F(OcrpageHardPages, ForcedThresholdThatLosesTheInkFails)
{
    // Ink of 200 lies above a cut at 128: the bi-level page is blank, while
    // the grey plainly holds text. That is a failed reading, not an empty one.
    write_pgm_file(path("faint.pgm"), grey_page(ocrb_page(kLetter, 42), 200));
    const std::string says = "holds ink, but no line of text";
    CliOutcome r = run("-T 128 " + font() + " " + path("faint.pgm"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("ocrpage: " + path("faint.pgm") + ": ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(says), std::string::npos) << r.err;

    // The JSON is still written, and says why.
    r = run("--threshold 128 --json " + path("faint.json") + " " + font() + " " + path("faint.pgm"));
    EXPECT_EQ(r.status, 1);
    const std::string json = slurp(path("faint.json"));
    EXPECT_NE(json.find("\"binarization\": \"threshold\", \"threshold\": 128"), std::string::npos)
        << json.substr(0, 400);
    const size_t warnings = json.find("\"warnings\": [");
    ASSERT_NE(warnings, std::string::npos) << json;
    EXPECT_NE(json.find(says, warnings), std::string::npos) << json.substr(warnings);

    // A cut below the paper keeps the ink: the user's threshold is obeyed.
    r = run("-T 230 " + font() + " " + path("faint.pgm"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, utf8(kLetter));
}

TEST_F(OcrpageHardPages, PageScannedAskewReadsLevel)
{
    const Bitmap level = ocrb_page(kLetter, 42);
    struct Case {
        std::string name;
        double degrees;
        bool grey;
    } cases[] = {{"turned.pbm", 2.0, false}, {"turned-back.pbm", -2.0, false}, {"turned.pgm", 2.0, true}};
    for (const Case& c : cases) {
        if (c.grey) write_pgm_file(path(c.name), rotate_grey(grey_page(level, 30, 245, 1), c.degrees));
        else write_pbm_file(path(c.name), rotate_bitmap(level, c.degrees));
        const CliOutcome r = run("--json " + path("turned.json") + " " + font() + " " + path(c.name));
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, utf8(kLetter)) << c.name;
        const std::string json = slurp(path("turned.json"));
        const size_t page = json.find("\"page\": {");
        ASSERT_NE(page, std::string::npos) << c.name;
        EXPECT_NEAR(json_number_after(json, "\"skew\": {\"degrees\": ", page), c.degrees, 0.1) << c.name;
        EXPECT_NE(json.find("\"straightened\": true", page), std::string::npos) << c.name;
    }
}

// Light falling off across the page, as under a lamp at one side: the
// far edge's paper at half the near edge's light. The dim paper, joined to
// the border, once passed for the table around a photographed document
// and was laid over with paper, text and all; and Otsu's cut, which takes
// the dim side for ink, read every character it left and so was kept.
TEST_F(OcrpageHardPages, UnevenLightKeepsTheDimSidesText)
{
    Greymap page = grey_page(ocrb_page(kLetter, 42), 60, 240);
    for (uint32_t y = 0; y < page.height; ++y)
        for (uint32_t x = 0; x < page.width; ++x) {
            const double light = 1.0 - 0.5 * x / (page.width - 1);
            page.row(y)[x] = static_cast<uint8_t>(std::lround(page.row(y)[x] * light));
        }
    write_pgm_file(path("uneven.pgm"), page);
    const CliOutcome r = run(font() + " " + path("uneven.pgm"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, utf8(kLetter));
}

// A dark band along the page's edge, where a scanner's lid showed past
// a short sheet: as tall as the page and 160 pixels wide, it once held
// more ink than the text and so became the measure of the text's height,
// every real character dropped as a speck beside it.
TEST_F(OcrpageHardPages, DarkBandAtTheEdgeIsNoLineOfText)
{
    const Bitmap text = ocrb_page(kLetter, 42);
    Bitmap page(text.width + 160, text.height);
    for (uint32_t y = 0; y < page.height; ++y)
        for (uint32_t x = 0; x < page.width; ++x)
            if (x >= text.width || text.ink(x, y)) page.set_ink(x, y);
    write_pbm_file(path("band.pbm"), page);
    const CliOutcome r = run(font() + " " + path("band.pbm"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, utf8(kLetter));
}

}  // namespace
