// The program's failures: one line on standard error naming the problem
// (status 1), or a usage error and the line that points to --help (status
// 2), and nothing left in the output's folder.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "tests/support/paths.h"
#include "tests/tools/fontbuild/fontbuild_fixture.h"

namespace {

// The font has to be installed at this path, or the size test below gets a different error.
const std::string kDejaVuMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// Every test gets its own folder with the input files already written. The name in out is only
// reserved: SetUp does not create it, so a file found there was written by the test or by the
// program.
class ErrorsTest : public ::testing::Test {
protected:
    // Declared first because members are initialised in declaration order and both names below are
    // made by folder.file().
    ScratchFolder folder;
    std::string bdf = folder.file("blocks.bdf");
    std::string out = folder.file("out.fnt");
    void SetUp() override
    {
        write_bytes(bdf, test_bdf());
        write_bytes(folder.file("notes.txt"), "not a font\n");
        const std::string whole = test_bdf();
        // Keeps the header, which promises six glyphs, and only the first two of them ('A' and the
        // hyphen), with no ENDFONT.
        write_bytes(folder.file("cut.bdf"), whole.substr(0, whole.find("STARTCHAR I")));
        // A glyph with a size and no BITMAP: FreeType gives it no rows.
        write_bytes(folder.file("rowless.bdf"),
                    "STARTFONT 2.1\nFONT -test-rowless-medium-r-normal--8-80-75-75-c-60-iso10646-1\n"
                    "SIZE 8 75 75\nFONTBOUNDINGBOX 6 8 0 -1\nSTARTPROPERTIES 2\nFONT_ASCENT 7\n"
                    "FONT_DESCENT 1\nENDPROPERTIES\nCHARS 1\nSTARTCHAR A\nENCODING 65\nSWIDTH 600 0\n"
                    "DWIDTH 6 0\nBBX 6 7 0 0\nENDCHAR\nENDFONT\n");
    }
};

TEST_F(ErrorsTest, EachFailureIsOneLineAndLeavesNoOutput)
{
    // The field what only labels the trace; message is compared in full, so a changed wording in
    // the program or in FreeType fails its case.
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string message;  // the line, after "fontbuild: "
        bool usage = false;   // a usage error: the --help line follows
    };
    // Never written, so that opening it fails; it serves once as a font to build from and once as
    // a font to draw.
    const std::string missing = folder.file("missing.ttf");
    const std::string notes = folder.file("notes.txt");
    const std::string cut = folder.file("cut.bdf");
    const std::string rowless = folder.file("rowless.bdf");
    // Most cases lean on a property of the test font: it has no 'B' (66), its 'E' (69) has no ink,
    // and its 'T' (84) is 40 rows tall against a frame of 32. The set 1-114 is one code over the
    // limit of 113; the font lacks most of those codes, so the expected message also shows that
    // the count is reported ahead of missing glyphs.
    const Case cases[] = {
        {"glyph without rows", {"-c", "65", rowless, out}, "cannot render U+0041 'A': its bitmap has no rows"},
        {"unreadable font", {missing, out},
         missing + ": No such file or directory"},
        {"not a font", {notes, out},
         "'" + notes + "' is not a font FreeType can read (unknown file format)"},
        // FreeType's own text for the error, not its number.
        {"bitmap font cut short", {cut, out},
         "'" + cut + "' is not a font FreeType can read (Font glyphs corrupted or missing fields)"},
        {"missing glyph", {"-c", "65-66", bdf, out},
         "'" + bdf + "' has no glyph for U+0042 'B' (code 66)"},
        {"glyph without ink", {"-c", "69", bdf, out}, "U+0045 'E' (code 69) has no ink at size 16"},
        {"no size fits", {"-c", "73,84", bdf, out},
         "no size of '" + bdf + "' fits the set into the 32 x 32 frame (its sizes: 16)"},
        {"given size does not fit", {"-c", "84", "--size", "16", bdf, out},
         "at size 16 the set does not fit the 32 x 32 frame: the set is 40 pixels tall"},
        {"size the bitmap font lacks", {"-c", "73", "--size", "20", bdf, out},
         "'" + bdf + "' is a bitmap font without size 20 (its sizes: 16)"},
        {"too many references", {"-c", "1-114", bdf, out},
         "the character set has 114 codes; a font file holds at most 113 references"},
        {"bad character set", {"-c", "65-300", bdf, out},
         "code 300 is outside 1-253", true},
        {"bad size", {"--size", "big", bdf, out},
         "size 'big' is not a pixel size from 1 to 1000", true},
        {"unknown option", {"--colour", bdf, out}, "unknown option '--colour'", true},
        {"option without its value", {bdf, out, "--size"}, "option '--size' needs a value", true},
        {"one file", {bdf}, "expected an input and an output file", true},
        {"size for a sheet", {"--sheet", "-s", "16", bdf, folder.file("out.png")},
         "--size builds a font; a sheet draws one already built", true},
        {"scale without a sheet", {"--scale", "3", bdf, out}, "--scale needs --sheet", true},
        {"no folder for the output", {"-c", "73", bdf, folder.file("none/out.fnt")},
         folder.file("none/out.fnt") + ": No such file or directory"},
        {"empty output name", {"-c", "73", bdf, ""}, "no name for the font file"},
        {"empty sheet name", {"--sheet", source_path("samples/ocr-a.fnt"), ""}, "no name for the sheet"},
        {"output is a folder", {"-c", "73", bdf, folder.path().string()},
         folder.path().string() + ": Is a directory"},
        {"sheet of a file that is not a font", {"--sheet", notes, folder.file("out.png")},
         notes + ": not a valid font file: no end mark within its first 113 references"},
        {"sheet of a missing font", {"--sheet", missing, folder.file("out.png")},
         missing + ": No such file or directory"},
        // The finished font renamed into place would replace its source.
        {"output is the input", {"-c", "73", bdf, folder.file("./blocks.bdf")},
         "output '" + folder.file("./blocks.bdf") + "' is the input file itself", true},
    };
    // Taken after SetUp and before the first run. All cases share the folder, so a file left
    // behind by one case also fails the cases after it; look at the first failing trace.
    const std::vector<std::string> inputs = folder.names();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = run_fontbuild(c.arguments);
        EXPECT_EQ(run.status, c.usage ? 2 : 1);
        // Equality over the whole of standard error, not a search, is what holds each failure to
        // one line, or to two for a usage error.
        EXPECT_EQ(run.err, "fontbuild: " + c.message + "\n" +
                               (c.usage ? "Try 'fontbuild --help' for more information.\n" : ""));
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(folder.names(), inputs);  // no output, no temporary
    }
    // One case names this font as its own output through the spelling "./blocks.bdf"; the folder's
    // names would not show an overwritten input, so its bytes are compared too.
    EXPECT_EQ(read_bytes(bdf), test_bdf());
}

TEST_F(ErrorsTest, GivenSizeThatDoesNotFitNamesTheWidestAndASizeThatFits)
{
    // DejaVu Sans Mono fits the frame up to size 31 (its "|" and brackets
    // are the tallest); at 60 every measure is too large.
    const ProgramRun run = run_fontbuild({"--size", "60", kDejaVuMono, out});
    EXPECT_NE(run.status, 0);
    // Which character is the widest and its width depend on the installed font version, so only
    // the fixed parts of the message are matched. A reverse search from position 0 can match only
    // at the start, which makes this a prefix test.
    EXPECT_EQ(run.err.rfind("fontbuild: at size 60 the set does not fit the 32 x 32 frame: U+", 0), 0u)
        << run.err;
    EXPECT_NE(run.err.find(" pixels wide and the set is "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(" pixels tall; size 31 fits\n"), std::string::npos) << run.err;
    // The searches above would accept extra lines, so the line ends are counted as well.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(ErrorsTest, FailedBuildLeavesAnExistingFileAsItWas)
{
    write_bytes(out, "old font");
    // The font has 'A' but no 'B', so this build fails although its arguments are well formed.
    const ProgramRun run = run_fontbuild({"-c", "65-66", bdf, out});
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(read_bytes(out), "old font");
    // ... and a successful one replaces it whole.
    ASSERT_EQ(run_fontbuild({"-c", "65", bdf, out}).status, 0);
    // A header, one record and the end mark: 144 + 144 + 1 = 289 bytes, with nothing left of the 8
    // old ones.
    EXPECT_EQ(read_bytes(out).size(), 144u * 2 + 1);
}

TEST_F(ErrorsTest, HelpExplainsTheOptions)
{
    const ProgramRun run = run_fontbuild({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // The last entry is not an option but the range of codes built when no -c is given.
    for (const char* option : {"--size", "--characters", "--title", "--sheet", "--columns", "--scale", "33-126"}) {
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    }
    // Help that cannot be written (a full disk) is no success.
    std::string command = binary_path("tools/fontbuild/fontbuild");
    // The command is put together here because run_fontbuild() sends standard output to a file of
    // its own, while this run needs /dev/full, where every write fails for lack of space.
    command.insert(0, 1, '\'');
    command += "' --help >/dev/full 2>/dev/null";
    const int status = std::system(command.c_str());
    // WEXITSTATUS means something only after a normal exit, so WIFEXITED is tested first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
}

}  // namespace
