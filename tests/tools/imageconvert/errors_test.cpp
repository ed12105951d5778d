// Every failure: one line on standard error, a non-zero status, and nothing
// new (nor anything changed) under the output's name.
#include <algorithm>

#include "program_run.h"
#include "tests/tools/imageio/page_text.h"
#include "tools/imageio/image_file_io.h"
#include "tools/imageio/pnm.h"

namespace {

// Each test starts from the same small set of good, damaged and unrelated files and hands a
// command line to expect_clean_failure, which compares the folder before and after the run. Inputs
// a test adds for itself must be written before that call, or the comparison would not cover them.
class ConvertErrorsTest : public ConvertProgramTest {
protected:
    void SetUp() override
    {
        ConvertProgramTest::SetUp();
        spill(path("good.pbm"), std::string("P4 8 2\n") + "\x81\x18");
        // The header promises 4 rows of 2 bytes, 8 in all, but only 2 bytes follow, so the data
        // ends after the first row.
        spill(path("short.pbm"), std::string("P4 16 4\n") + "\x81\x18");
        spill(path("text.txt"), "not a page at all\n");
        // A coded file whose second record is a make-up code with no
        // terminating code.
        std::string img = std::string("\xCB\0\xC3\0\x0C\0\x61\0\x01\0\x02\0", 12);
        img.resize(64, '\0');
        // The lengths 6 and 5 are spelled out because the records hold zero bytes, where a string
        // built from the bare literal would stop. Rows count from 0, so the bad second record is
        // reported as row 1.
        img += std::string("\x02\0\0\0\x35\x5E", 6) + std::string("\x01\0\x01\0\xD8", 5) + std::string(4, '\0');
        spill(path("bad.img"), img);
        spill(path("old.img"), "old contents");
    }

    void write_pbm_file(const std::string& name, const Bitmap& page)
    {
        FILE* out = std::fopen(path(name).c_str(), "wb");
        std::string error;
        ASSERT_TRUE(write_pbm(page, out, &error));
        std::fclose(out);
    }

    // The run failed as it should, with one line of message holding `part`,
    // and the folder holds what it held before.
    void expect_clean_failure(const std::string& arguments, int status, const std::string& part,
                              const std::string& redirect = "")
    {
        // run() removes its .stderr file before it returns, so the two listings differ only by
        // what the command itself left behind.
        const std::vector<std::string> before = entries();
        const ProgramResult r = run(arguments, redirect);
        EXPECT_EQ(r.status, status) << arguments;
        EXPECT_EQ(r.error_text.rfind("imageconvert: ", 0), 0u) << arguments << ": " << r.error_text;
        // A usage error (status 2) adds the line that points to --help.
        const std::string hint = "\nTry 'imageconvert --help' for more information.\n";
        const bool usage = status == 2;
        // The hint's leading newline closes the message line and its trailing one closes the hint,
        // hence 2 for a usage error and 1 otherwise.
        EXPECT_EQ(std::count(r.error_text.begin(), r.error_text.end(), '\n'), usage ? 2 : 1) << r.error_text;
        EXPECT_TRUE(!usage || r.error_text.ends_with(hint)) << r.error_text;
        EXPECT_NE(r.error_text.find(part), std::string::npos) << arguments << ": " << r.error_text;
        EXPECT_EQ(entries(), before) << arguments;
        // The listing holds names only, so an overwritten old.img would show up just here.
        EXPECT_EQ(slurp(path("old.img")), "old contents");
    }
};

TEST_F(ConvertErrorsTest, UnreadableOrDamagedInput)
{
    expect_clean_failure("short.pbm old.img", 1, "short.pbm: image data ends early");
    expect_clean_failure("missing.pbm old.img", 1, "missing.pbm: No such file");
    expect_clean_failure("text.txt old.img", 1, "text.txt: not a page");
    expect_clean_failure(". old.img", 1, "Is a directory");
}

TEST_F(ConvertErrorsTest, RecordThatDoesNotDecodeNamesItsRow)
{
    expect_clean_failure("bad.img out.pbm", 1, "bad.img: damaged line records: row 1");
    expect_clean_failure("--read coded bad.img out.pbm", 1, "row 1");
}

TEST_F(ConvertErrorsTest, UnwritableOutput)
{
    expect_clean_failure("good.pbm missing/out.img", 1, "missing/out.img");
    // /dev/full opens normally but refuses data for lack of space, so this failure comes from
    // writing, not from opening.
    expect_clean_failure("--to img good.pbm -", 1, "standard output", "> /dev/full");
}

TEST_F(ConvertErrorsTest, PagesBeyondTheImageFileLimits)
{
    // Each page goes one step past its limit: 327688 is 327680 + 8 and 65536 is 65528 + 8, one
    // byte column more, while 65536 rows are 65535 + 1.
    write_pbm_file("wide.pbm", Bitmap(327688, 1));
    write_pbm_file("coded_wide.pbm", Bitmap(65536, 1));
    write_pbm_file("tall.pbm", Bitmap(8, 65536));
    Bitmap dense(4000, 1);
    // Ink on every other pixel leaves no run longer than one pixel, so the coded row passes 2010
    // bytes where the raw one takes 4000 / 8 = 500.
    for (uint32_t x = 0; x < 4000; x += 2) dense.set_ink(x, 0);
    write_pbm_file("dense.pbm", dense);
    expect_clean_failure("--raw wide.pbm old.img", 1, "327680 pixels");
    expect_clean_failure("coded_wide.pbm old.img", 1, "65528 pixels");
    expect_clean_failure("tall.pbm old.img", 1, "65535");
    expect_clean_failure("dense.pbm old.img", 1, "row 0 codes to more than 2010 bytes");
    // The same pages fit where the limits allow them.
    EXPECT_EQ(run("--raw coded_wide.pbm wide.img").status, 0);
    EXPECT_EQ(run("--raw dense.pbm dense.img").status, 0);
    EXPECT_EQ(run("tall.pbm tall.pbm.png").status, 0);
}

TEST_F(ConvertErrorsTest, BadCommandLines)
{
    const std::pair<const char*, const char*> cases[] = {
        {"--threshold 300 good.pbm out.img", "threshold '300'"},
        {"--threshold x good.pbm out.img", "threshold 'x'"},
        {"--to gif good.pbm out.img", "'gif'"},
        {"--tiff-compression 4 good.pbm out.tif", "'4'"},
        {"--read both good.pbm out.img", "'both'"},
        {"--width 0 good.pbm out.pbm", "width '0'"},
        {"--bogus good.pbm out.img", "unknown option '--bogus'"},
        {"--to", "needs a value"},
        {"good.pbm", "needs IN and OUT"},
        {"good.pbm a.img b.img", "too many"},
        {"good.pbm out.xyz", "--to"},
    };
    for (const auto& [arguments, part] : cases) expect_clean_failure(arguments, 2, part);
    // A width of 9 is well formed and fails only against the page that was read, so the status is
    // 1; width 0 above is a usage error.
    expect_clean_failure("--width 9 good.pbm out.pbm", 1, "wider than the page (8 pixels)");
}

TEST_F(ConvertErrorsTest, HelpGoesToStandardOutputAndSucceeds)
{
    const ProgramResult r = run("--help", "> help.txt");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error_text, "");
    EXPECT_EQ(slurp(path("help.txt")).rfind("Usage: imageconvert", 0), 0u);
}

}  // namespace
