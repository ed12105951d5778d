// Fonts built from the small BDF font the tests write: every field of every
// record, worked out from the glyphs' shapes.
#include <gtest/gtest.h>

#include "tests/tools/fontbuild/fontbuild_fixture.h"

namespace {

// Rows of a frame holding ink in columns c0-c1 of rows r0-r1.
void expect_block(const ReferenceRecord& record, int c0, int c1, int r0, int r1)
{
    const uint32_t row_bits = static_cast<uint32_t>(((uint64_t{1} << (c1 + 1)) - 1) & ~((uint64_t{1} << c0) - 1));
    for (int row = 0; row < 32; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(record.bitmap[row], row >= r0 && row <= r1 ? row_bits : 0u);
    }
}

struct Expected {
    uint8_t code;
    uint8_t display_char;
    int c0, c1, r0, r1;  // the ink's block in the frame
    uint8_t ink_height, ink_width, left_margin, top_offset;
    uint16_t zone_low, zone_high;
    uint8_t hi_error_abort, accept_limit, lo_error_abort;
};

class BuildTest : public ::testing::Test {
protected:
    ScratchFolder folder;
    std::string font = folder.file("blocks.bdf");
    void SetUp() override { write_bytes(font, test_bdf()); }
};

// The set 1 (drawn as "A", its display character), "-", "I", "_". Its ink
// reaches from height 9 (the top of "I") down to -3 ("_"): 13 rows, so the
// top ink row is frame row (32 - 13) / 2 = 9 and height h lies in row
// 18 - h. Each glyph is centred across: a glyph w columns wide starts in
// column (32 - w) / 2.
//   1 "A"  4 x heights 0-5   columns 14-17, rows 13-18, 24 pixels
//   "-"    6 x heights 4-5   columns 13-18, rows 13-14, 12 pixels
//   "I"    2 x heights 0-9   columns 15-16, rows  9-18, 20 pixels
//   "_"    8 x height -3     columns 12-19, row  21,     8 pixels
// Zones are 8 x 8 (zone 4p + q, p the column band, q the row band); a zone
// with 0-4 pixels is class 2 (high bit only), 5-8 class 0 (no bit).
//   block: zones 5, 6, 9, 10 hold 2 x 3 = 6 each: class 0
//   bar:   zones 5 and 9 hold 3 x 2 = 6 each: class 0
//   post:  zones 5 and 9 hold 7 each (rows 9-15), 6 and 10 hold 3
//   rule:  zones 6 and 10 hold 4 each: every zone class 2
// Pair errors, the best of the nine displacements of the sum of both
// sides' uncovered pixels (dilated by one pixel; they are symmetric):
//   block-bar 8   (bar one row down: block rows 17-18 uncovered, 2 x 4)
//   block-post 4  (post one row down: post rows 10-11 uncovered, 2 x 2)
//   block-rule 32, bar-post 16 (4 + 12), bar-rule 20 (12 + 8), post-rule 28
// so the lowest pair errors are 4, 8, 4 and 20: accept_limit 6 (raised
// from 4), 8, 6, 20; lo_error_abort half of it rounded up; hi_error_abort
// accept_limit + 5, above the ink's default of 15 % (3, 1, 3, 1).
const Expected kBlocks[] = {
    {1, 'A', 14, 17, 13, 18, 6, 4, 14, 52, 0x0000, 0xF99F, 11, 6, 3},
    {'-', 0, 13, 18, 13, 14, 2, 6, 13, 52, 0x0000, 0xFDDF, 13, 8, 4},
    {'I', 0, 15, 16, 9, 18, 10, 2, 15, 36, 0x0000, 0xFDDF, 11, 6, 3},
    {'_', 0, 12, 19, 21, 21, 1, 8, 12, 84, 0x0000, 0xFFFF, 25, 20, 10},
};

TEST_F(BuildTest, EveryFieldOfEveryRecordFollowsFromTheGlyphs)
{
    const std::string output = folder.file("blocks.fnt");
    // The bitmap font has one size, 16, chosen when none is given and
    // accepted when given.
    for (const std::vector<std::string>& size : {std::vector<std::string>{}, {"--size", "16"}}) {
        SCOPED_TRACE(size.empty() ? "size chosen" : "size given");
        std::vector<std::string> arguments = size;
        arguments.insert(arguments.end(), {"-c", "95,73,45,1", "-t", "test blocks", font, output});
        const ProgramRun run = run_fontbuild(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");

        const std::string bytes = read_bytes(output);
        ASSERT_EQ(bytes.size(), 144u * 5 + 1);  // header, four records, end mark
        EXPECT_EQ(bytes.substr(0, 13), std::string(1, '\0') + "test blocks" + '\0');
        EXPECT_EQ(bytes.substr(13, 131), std::string(131, '\0'));
        EXPECT_EQ(static_cast<uint8_t>(bytes.back()), kEndMark);

        const std::vector<ReferenceRecord> records = records_of(bytes);
        ASSERT_EQ(records.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            const Expected& e = kBlocks[i];
            const ReferenceRecord& r = records[i];
            SCOPED_TRACE("code " + std::to_string(e.code));
            EXPECT_EQ(r.mark, 0);
            EXPECT_EQ(r.code, e.code);
            EXPECT_EQ(r.display_char, e.display_char);
            EXPECT_EQ(r.reserved, 0);
            EXPECT_EQ(r.flags, 0);
            EXPECT_EQ(r.ink_height, e.ink_height);
            EXPECT_EQ(r.ink_width, e.ink_width);
            EXPECT_EQ(r.left_margin, e.left_margin);
            EXPECT_EQ(r.top_offset, e.top_offset);
            EXPECT_EQ(r.zone_low, e.zone_low);
            EXPECT_EQ(r.zone_high, e.zone_high);
            EXPECT_EQ(r.hi_error_abort, e.hi_error_abort);
            EXPECT_EQ(r.accept_limit, e.accept_limit);
            EXPECT_EQ(r.lo_error_abort, e.lo_error_abort);
            expect_block(r, e.c0, e.c1, e.r0, e.r1);
        }
    }
}

TEST_F(BuildTest, DefaultTitleNamesTheFontAndSize)
{
    const std::string output = folder.file("post.fnt");
    const ProgramRun run = run_fontbuild({"-c", "73", font, output});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string bytes = read_bytes(output);
    ASSERT_EQ(bytes.size(), 144u * 2 + 1);
    // The test font has no FAMILY_NAME, so FreeType gives it no family
    // (only a style, "Regular"): the file's name stands in.
    const std::string title = bytes.substr(1, bytes.find('\0', 1) - 1);
    EXPECT_EQ(title, "blocks.bdf, 16 px");
    // A single reference has no neighbour: accept_limit 25, lo 13, and
    // hi_error_abort 30 (25 + 5, above the default of 3).
    const std::vector<ReferenceRecord> records = records_of(bytes);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].accept_limit, 25);
    EXPECT_EQ(records[0].lo_error_abort, 13);
    EXPECT_EQ(records[0].hi_error_abort, 30);
    // Alone, the post's ink (10 rows) is centred: rows 11-20.
    expect_block(records[0], 15, 16, 11, 20);
}

// The same strike as PCF, compiled from the BDF by the X font compiler,
// and compressed as X servers keep it: every byte of the font file alike.
TEST_F(BuildTest, PcfOfTheSameStrikeGivesTheSameFont)
{
    if (std::system("command -v bdftopcf >/dev/null 2>&1") != 0 || std::system("command -v gzip >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "bdftopcf (Debian: xfonts-utils) is not installed";
    }
    const std::string pcf = folder.file("blocks.pcf");
    std::string compile = "bdftopcf -o '";
    compile += pcf;
    compile += "' '";
    compile += font;
    compile += "' && gzip -k '";
    compile += pcf;
    compile += "'";
    ASSERT_EQ(std::system(compile.c_str()), 0);
    const std::vector<std::string> set = {"-c", "95,73,45,1", "-t", "test blocks"};
    std::string expected;
    for (const std::string& source : {font, pcf, pcf + ".gz"}) {
        SCOPED_TRACE(source);
        const std::string output = folder.file("built.fnt");
        std::vector<std::string> arguments = set;
        arguments.insert(arguments.end(), {source, output});
        const ProgramRun run = run_fontbuild(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string bytes = read_bytes(output);
        ASSERT_EQ(bytes.size(), 144u * 5 + 1);
        if (expected.empty()) expected = bytes;
        EXPECT_EQ(bytes, expected);
    }
}

}  // namespace
