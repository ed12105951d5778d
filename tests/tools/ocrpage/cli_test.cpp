// The ocrpage program: its output, exit statuses and error paths.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/paths.h"
#include "tests/tools/ocrpage/cli_run.h"
#include "tests/tools/ocrpage/draw.h"
#include "tools/imageio/image_file_io.h"
#include "tools/imageio/page_reader.h"
#include "tools/imageio/pnm.h"
#include "tools/imageio/tiff_io.h"

namespace {

using Outcome = CliOutcome;

// Adds to the base's folder a way to place a Bitmap page there and to name a bundled sample. run()
// redirects to files called "out" and "err" in that folder, so a test must not use those names for
// its own, and each run overwrites what the last one printed.
class OcrpageCli : public OcrpageRun {
protected:
    // ASSERT_TRUE returns from the enclosing function, so this helper must be void. A failed write
    // ends only the helper: the test is marked failed but goes on to its next line.
    void write_page(const std::string& name, const Bitmap& page) const
    {
        FILE* f = std::fopen(path(name).c_str(), "wb");
        std::string error;
        ASSERT_TRUE(write_pbm(page, f, &error)) << error;
        // Closing flushes the stream. The program is another process that opens the page by its
        // path, so the bytes must be in the file before run().
        std::fclose(f);
    }

    std::string sample(const std::string& name) const { return source_path("samples/" + name); }
};

// Counts newlines, not pieces of text: "a\nb" gives 1 and an unterminated message gives 0. A check
// for one line thus also demands the newline at its end.
int lines_of(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

TEST_F(OcrpageCli, PageWithoutInkPrintsNothing)
{
    write_page("blank.pbm", Bitmap(200, 100));
    const Outcome r = run(font() + " " + path("blank.pbm"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

TEST_F(OcrpageCli, ErrorsAreOneLineAndAFailure)
{
    write_page("blank.pbm", Bitmap(20, 10));
    write("header-only.fnt", std::string(144, '\0'));
    // The header claims 99999999 by 99999999 pixels, about 1.25e15 bytes at eight pixels a byte,
    // and no pixel data follows. The program has to end with its one-line message all the same.
    write("garbage.pbm", "P4\n99999999 99999999\n");
    // blank.pbm is a good page, so in the cases that use it the fault lies in the font, the truth
    // or the option. --chars 200 is here with status 1, while --chars 0 is a usage error with
    // status 2.
    struct Case { std::string args; std::string says; } cases[] = {
        {font() + " " + path("missing.pbm"), "missing.pbm"},
        {path("missing.fnt") + " " + path("blank.pbm"), "missing.fnt"},
        {path("header-only.fnt") + " " + path("blank.pbm"), "not a valid font file"},
        {font() + " " + path("garbage.pbm"), "garbage.pbm"},
        {"--truth " + path("missing.txt") + " " + font() + " " + path("blank.pbm"), "missing.txt"},
        {"--chars 200 " + font() + " " + path("blank.pbm"), "no reference"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
        EXPECT_EQ(lines_of(r.err), 1) << r.err;
        // rfind with position 0 can match only at the start, which makes this a test for a prefix.
        EXPECT_EQ(r.err.rfind("ocrpage: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

TEST_F(OcrpageCli, DevicesAreWrittenInPlace)
{
    // A link to /dev/full: the device is written and its "disk full"
    // reported; a renamed temporary would only replace the link.
    ASSERT_EQ(symlink("/dev/full", path("full").c_str()), 0);
    const std::string page = sample("page-ocrb.png");
    // The first case sends the text to the device, the second the JSON. There "-o -" leaves the
    // text on standard output, so the full device can only be the JSON's failure.
    for (const std::string& args : std::vector<std::string>{"-o " + path("full"), "--json " + path("full") + " -o -"}) {
        const Outcome r = run(args + " " + font() + " " + page);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_NE(r.err.find("full: No space left on device"), std::string::npos) << r.err;
        struct stat info;
        // lstat looks at the link itself. stat would follow it to /dev/full, and S_ISLNK could not
        // hold even with the link intact.
        ASSERT_EQ(lstat(path("full").c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode));
    }
    // Learning writes a font rather than text or JSON, so its output is put to the same test.
    const Outcome learn = run("--learn " + sample("page-ocrb.txt") + " " + page + " -o " + path("full"));
    EXPECT_EQ(learn.status, 1);
    EXPECT_NE(learn.err.find("full: No space left on device"), std::string::npos) << learn.err;
    struct stat info;
    ASSERT_EQ(lstat(path("full").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
}

TEST_F(OcrpageCli, UsageErrors)
{
    // The names a, b and t.txt stand for files the test does not make: status 2, not the 1 of a
    // missing file, shows that the command line is judged first. "--max-cer 5 a b" has a value
    // accepted elsewhere, but no --truth to measure against.
    for (const std::string& args : std::vector<std::string>{"", font(), "--max-cer 101 a b", "--reject-above 300 a b", "--chars 0 a b",
                                   "--learn t.txt a.pbm", "--bogus a b", "--max-cer 5 a b",
                                   "--learn t.txt --max-cer 5 -o f.fnt a.pbm"}) {
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 2) << args;
        // What is wrong and where to look, never the whole help.
        EXPECT_EQ(r.err.rfind("ocrpage: ", 0), 0u) << r.err;
        // The leading newline puts the hint on a line of its own. With the count of two below,
        // exactly one line is left for the message.
        EXPECT_TRUE(r.err.ends_with("\nTry 'ocrpage --help' for more information.\n")) << r.err;
        EXPECT_EQ(lines_of(r.err), 2) << r.err;
    }
    // Help that was asked for is a success and goes to standard output, unlike the errors above.
    const Outcome help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--reject-above N"), std::string::npos);
    // Every way the JSON says a character was found is explained.
    for (const char* found : {"\"accepted\"", "\"skip_tried\"", "\"best\"", "\"rescanned\"", "\"rejected\""})
        EXPECT_NE(help.out.find(found), std::string::npos) << found;
}

TEST_F(OcrpageCli, SamplePageReadScoredAndGated)
{
    const std::string page = sample("page-ocrb.png");
    const std::string truth = sample("page-ocrb.txt");
    if (access(page.c_str(), R_OK) != 0) GTEST_SKIP() << "no sample page";
    Outcome r = run("--truth " + truth + " --max-cer 1 -o " + path("text") + " --json " + path("json") + " " +
                font() + " " + page);
    EXPECT_EQ(r.status, 0) << r.err;
    // Both figures are checked because the rate has two decimals: one error in 30000 characters is
    // 0.0033%, which would still print as 0.00%.
    EXPECT_EQ(r.err.rfind("cer=0.00% errors=0 chars=", 0), 0u) << r.err;
    EXPECT_EQ(slurp(path("text")), slurp(truth));
    const std::string json = slurp(path("json"));
    EXPECT_NE(json.find("\"found\": \"accepted\""), std::string::npos);
    EXPECT_NE(json.find("\"baseline\": "), std::string::npos);

    // A wrong truth: the rate goes up, and --max-cer makes it a failure.
    write("wrong.txt", "THIS IS NOT THE TEXT OF THE PAGE\n");
    // The page and font are those of the run that just succeeded, so the status of 1 comes from
    // the rate passing 5% and not from the reading.
    r = run("--truth " + path("wrong.txt") + " --max-cer 5 " + font() + " " + page);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("substitutions="), std::string::npos);
    EXPECT_NE(r.err.find("pair error"), std::string::npos);
}

TEST_F(OcrpageCli, EveryPageFormatReadsAlike)
{
    const std::string png = sample("page-ocrb.png");
    if (access(png.c_str(), R_OK) != 0) GTEST_SKIP() << "no sample page";
    Bitmap page;
    std::string error;
    // The sample is decoded once here and written out in three formats, so that the program gets
    // the same pixels each time and a difference can only come from the format.
    ASSERT_TRUE(read_page(png, &page, 128, &error)) << error;
    write_page("page.pbm", page);
    ASSERT_TRUE(write_tiff(page, path("page.tif"), true, &error)) << error;
    FILE* f = std::fopen(path("page.img").c_str(), "wb");
    ASSERT_TRUE(write_image_file(page, true, f, &error)) << error;
    std::fclose(f);
    const std::string truth = slurp(sample("page-ocrb.txt"));
    for (const std::string& name : std::vector<std::string>{"page.pbm", "page.tif", "page.img"}) {
        const Outcome r = run(font() + " " + path(name));
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        // The formats are held to the truth, not to one another, so three equal but wrong readings
        // would fail too.
        EXPECT_EQ(r.out, truth) << name;
    }
}

TEST_F(OcrpageCli, PageOfTwoFacesReadWithTwoFonts)
{
    const std::string page = sample("travel-invoice.png");
    const std::string truth = sample("travel-invoice.txt");
    if (access(page.c_str(), R_OK) != 0) GTEST_SKIP() << "no sample page";
    // Either font first: each line goes to the font whose references cover
    // it best; the invoice's columns keep their blanks.
    for (const std::string& fonts : std::vector<std::string>{font() + " --also " + sample("dejavu-sans-mono.fnt"),
                                    sample("dejavu-sans-mono.fnt") + " --also " + font()}) {
        const Outcome r = run("--keep-spaces --truth " + truth + " --json " + path("json") + " " + fonts + " " + page);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, slurp(truth)) << fonts;
        EXPECT_EQ(r.err.rfind("cer=0.00% errors=0 chars=", 0), 0u) << r.err;
    }
    // Both passes wrote to the same file, so this is the JSON of the second, with the DejaVu font
    // first. Finding both numbers shows that neither font was left unused.
    const std::string json = slurp(path("json"));
    EXPECT_NE(json.find("\"font\": 0"), std::string::npos);
    EXPECT_NE(json.find("\"font\": 1"), std::string::npos);
    // One font alone reads the other face's lines poorly.
    const Outcome one = run("--truth " + truth + " --max-cer 1 " + font() + " " + page);
    EXPECT_EQ(one.status, 1) << one.err;
}

TEST_F(OcrpageCli, PageSetByAnotherRendererReads)
{
    // Travel-document lines set in OCR-B by Ghostscript (its own
    // rasteriser, its own placement of glyphs), when it is installed.
    if (access("/usr/bin/gs", X_OK) != 0 || access("/usr/share/fonts/opentype/ocr-b/OCRB.otf", R_OK) != 0)
        GTEST_SKIP() << "ghostscript or OCR-B not installed";
    // These go between PostScript parentheses unescaped, so a line added here must have no
    // backslash or unbalanced parenthesis.
    const char* lines[] = {"P<D<<SCHMIDT<<KARL<HEINZ<<<<<<<<<<<<<<<<<<<", "C01X00T478D<<6408125M2702282<<<<<<<<<<<<<<<4",
                           "ID<D<<T220001293<<<<<<<<<<<<<<<"};
    // .loadfont defines the face under its own name, OCRB-Regular.
    std::string ps = "%!PS\n(/usr/share/fonts/opentype/ocr-b/OCRB.otf) (r) file .loadfont\n"
                     "/OCRB-Regular findfont 11 scalefont setfont\n";
    std::string truth;
    for (int i = 0; i < 3; ++i) {
        // PostScript's y grows upwards: baselines at 700, 680 and 660 put the lines on the page in
        // the order of the truth.
        ps += "50 " + std::to_string(700 - 20 * i) + " moveto (" + lines[i] + ") show\n";
        truth += std::string(lines[i]) + "\n";
    }
    write("page.ps", ps + "showpage\n");
    write("truth.txt", truth);
    // The 11 point type is about 31 pixels to the em at 200 dpi and 61 at 400, so the font's
    // references are matched at two scales.
    for (const char* dpi : {"200", "400"}) {
        const std::string png = path(std::string("gs-") + dpi + ".png");
        // -dNOSAFER lets the page open the font by its path, which Ghostscript's safer mode would
        // refuse. -dNOPAUSE and -dBATCH keep it from waiting for a key or a prompt.
        ASSERT_EQ(std::system(("/usr/bin/gs -q -dNOPAUSE -dBATCH -dNOSAFER -sDEVICE=pngmono -r" + std::string(dpi) +
                               " -sOutputFile=" + png + " " + path("page.ps") + " >/dev/null 2>&1")
                                  .c_str()),
                  0);
        const Outcome r = run("--truth " + path("truth.txt") + " " + font() + " " + png);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, truth) << dpi << " dpi";
    }
}

TEST_F(OcrpageCli, LearnWritesAFontOrNothing)
{
    const std::string page = sample("page-ocrb.png");
    const std::string truth = sample("page-ocrb.txt");
    if (access(page.c_str(), R_OK) != 0) GTEST_SKIP() << "no sample page";
    Outcome r = run("--learn " + truth + " " + page + " -o " + path("learned.fnt"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("references from"), std::string::npos);
    // The learned font reads its own page, and the travel lines of the
    // two-face page beside the invoice's font.
    r = run("--truth " + truth + " " + path("learned.fnt") + " " + page);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, slurp(truth));
    r = run("--keep-spaces --truth " + sample("travel-invoice.txt") + " --also " + sample("dejavu-sans-mono.fnt") +
            " " + path("learned.fnt") + " " + sample("travel-invoice.png"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.rfind("cer=0.00% errors=0 chars=", 0), 0u) << r.err;

    write("short.txt", "AB\n");
    r = run("--learn " + path("short.txt") + " " + page + " -o " + path("none.fnt"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("fits no line"), std::string::npos) << r.err;
    // A refused learn must not leave even an empty file behind.
    EXPECT_NE(access(path("none.fnt").c_str(), F_OK), 0);
    // Truth and page are the pair that taught a font above, so only the missing folder can make
    // this fail.
    r = run("--learn " + truth + " " + page + " -o " + path("no-such-folder/learned.fnt"));
    EXPECT_EQ(r.status, 1);
}

// The truth of another page pairs lines by their lengths too: the invoice's
// first line has as many characters as a zone line. What that teaches the
// learned font reads back wrong, and nothing is written; the truth of the
// two-face page's zones still covers more than half of the page alone.
TEST_F(OcrpageCli, LearnRefusesATruthThatMatchesLessThanHalfThePage)
{
    const std::string page = sample("page-ocrb.png");
    if (access(page.c_str(), R_OK) != 0) GTEST_SKIP() << "no sample page";
    // Stands in for an earlier font. It must survive the refusal, so the output may not be
    // truncated before the check is done.
    write("learned.fnt", "old");
    const Outcome r = run("--learn " + sample("invoice.txt") + " " + page + " -o " + path("learned.fnt"));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(slurp(path("learned.fnt")), "old");
    const std::string says = "ocrpage: " + sample("invoice.txt") + ": the true text matches ";
    const size_t at = r.err.rfind(says);
    ASSERT_NE(at, std::string::npos) << r.err;
    unsigned matched = 0, characters = 0;
    // The 2 only says that both numbers were read. sscanf does not report whether the words after
    // the second one matched; the ends_with check below covers them.
    ASSERT_EQ(std::sscanf(r.err.c_str() + at + says.size(), "%u of the %u characters of", &matched, &characters), 2);
    EXPECT_EQ(characters, 178u);
    // Doubling avoids a rounded half: of 178 characters 88 may match, but 89 would be exactly half
    // and no longer refused.
    EXPECT_LT(matched * 2, characters);
    EXPECT_TRUE(r.err.ends_with(" characters of " + page + ", less than half; no font is written\n")) << r.err;

    const Outcome part = run("--learn " + sample("page-ocrb.txt") + " " + sample("travel-invoice.png") + " -o " +
                             path("zones.fnt"));
    EXPECT_EQ(part.status, 0) << part.err;
}

// What the validation lets through but no font writer makes is no font to
// read with.
TEST_F(OcrpageCli, WhatOnlyLooksLikeAFontIsRefused)
{
    write_page("blank.pbm", Bitmap(20, 10));
    write("tail.fnt", slurp(font()) + "tail");
    const Outcome r = run(path("tail.fnt") + " " + path("blank.pbm"));
    EXPECT_EQ(r.status, 1);
    // The end mark is the good font's last byte, so its offset is the size less one: 999 for a
    // font of 1000 bytes. The 4 bytes are the word "tail".
    EXPECT_EQ(r.err, "ocrpage: " + path("tail.fnt") + ": not an OCR font file: 4 bytes follow its end mark at offset " +
                         std::to_string(slurp(font()).size() - 1) + "\n");
    const std::string face = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    // A plain return, not GTEST_SKIP: the first half has already been checked, and the test should
    // count as passed where this typeface is not installed.
    if (access(face.c_str(), R_OK) != 0) return;
    const Outcome truetype = run(face + " " + path("blank.pbm"));
    EXPECT_EQ(truetype.status, 1);
    EXPECT_NE(truetype.err.find(face + ": not an OCR font file: its header"), std::string::npos) << truetype.err;
}

}  // namespace
