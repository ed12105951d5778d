// The pieces of a reference's ink: 8-connected, within the 32 x 32 frame
// (the frame's left and right columns do not touch).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ocr/ocr.h"
#include "tools/ocrpage/pieces.h"

namespace {

struct PiecesCase {
    const char* name;
    std::vector<const char*> rows;  // from the top; '#' ink, from the left
    uint32_t top = 0;               // the row the drawing starts at
    int pieces;
};

// The drawing in slot 0 of a fresh engine.
void draw(const PiecesCase& c)
{
    ocr = OcrEngine{};
    ReferenceRecord& record = ocr_record(0);
    for (uint32_t& row : record.bitmap) row = 0;
    for (size_t y = 0; y < c.rows.size(); ++y)
        for (uint32_t x = 0; c.rows[y][x] != 0; ++x)
            if (c.rows[y][x] == '#') record.bitmap[c.top + y] |= uint32_t{1} << x;
}

const char* const kFullRow = "################################";
const char* const kEnds = "#..............................#";

const PiecesCase kCases[] = {
    {"empty", {}, 0, 0},
    {"one pixel", {"#"}, 0, 1},
    {"corners touch", {"#.", ".#"}, 0, 1},
    {"a gap of one column", {"#.#"}, 0, 2},
    {"equals", {"#####", ".....", "#####"}, 0, 2},
    {"colon", {"##", "##", "..", "..", "##", "##"}, 0, 2},
    {"ring", {"###", "#.#", "###"}, 0, 1},
    // A piece reached only by going up again after going down.
    {"joined at the bottom", {"#...#", "#...#", "#...#", "#####"}, 0, 1},
    {"spiral", {"#####", "....#", "###.#", "#...#", "#####"}, 0, 1},
    {"left and right edges", {kEnds}, 0, 2},
    {"whole frame rows", {kFullRow, "", kFullRow}, 29, 2},
    {"the bottom row", {"#.#"}, 31, 2},
    {"checkerboard", {"#.#.", ".#.#", "#.#.", ".#.#"}, 0, 1},
};

class OcrpagePieces : public testing::TestWithParam<PiecesCase> {};

TEST_P(OcrpagePieces, CountsEightConnectedPieces)
{
    const PiecesCase& c = GetParam();
    draw(c);
    PieceCounts counts;
    EXPECT_EQ(pieces_of(&counts, 0), c.pieces);
}

INSTANTIATE_TEST_SUITE_P(Drawings, OcrpagePieces, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PiecesCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p != 0; ++p)
                                 name += (*p == ' ') ? '_' : *p;
                             return name;
                         });

TEST(OcrpagePieceCounts, KeepsTheCountUntilForgotten)
{
    draw({"two", {"#.#"}, 0, 2});
    PieceCounts counts;
    EXPECT_EQ(pieces_of(&counts, 0), 2);
    ocr_record(0).bitmap[0] = 1;
    EXPECT_EQ(pieces_of(&counts, 0), 2);
    counts.forget();
    EXPECT_EQ(pieces_of(&counts, 0), 1);
}

}  // namespace
