// Characters of other cuts framed a row off samples/ocr-b.fnt's references,
// with a reference that is a part of them: "[" of a narrow, light cut's
// "E", "U" of an expanded cut's "0". The search accepts the part with next
// to no error and the whole at the first position with many, or not at
// all; the whole, measured where it lies, covers the sample far better.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ocr/ocr.h"
#include "tests/support/paths.h"
#include "tools/ocrpage/reading_font.h"
#include "tools/ocrpage/recognize_frame.h"
#include "tools/ocrpage/sample_frame.h"

namespace {

// As a page of that cut framed it ("X" ink), from frame row 1 down.
const char* const kTallerE[] = {
    "..........XXXXXXXXXXX...........",
    ".........XXXXXXXXXXXXX..........",
    ".........XXXXXXXXXXXXX..........",
    ".........XXX....................",
    ".........XXX....................",
    ".........XXX....................",
    ".........XXX....................",
    ".........XXX....................",
    ".........XXX....................",
    ".........XXXX...................",
    ".........XXXXXXXXXXX............",
    ".........XXXXXXXXXXX............",
    ".........XXXXXXXXXX.............",
    ".........XXX....................",
    ".........XXX....................",
    ".........XXX....................",
    ".........XXX....................",
    ".........XXX....................",
    ".........XXX....................",
    ".........XXX....................",
    ".........XXXXXXXXXXXXX..........",
    ".........XXXXXXXXXXXXX..........",
    "..........XXXXXXXXXXX...........",
};

// An expanded, light cut's "0" framed at the scale of the font's capitals:
// as tall as its "U" and "O", whose "U" lies inside it. From frame row 2.
const char* const kLowZero[] = {
    "............XXXXXXXX............",
    "..........XXXXXXXXXXX...........",
    "..........XXX......XXX..........",
    ".........XXX........XX..........",
    ".........XX.........XXX.........",
    "........XXX..........XX.........",
    "........XX...........XX.........",
    "........XX...........XX.........",
    "........XX...........XX.........",
    "........XX...........XX.........",
    "........XX...........XX.........",
    "........XX...........XX.........",
    "........XX...........XXX........",
    "........XX...........XX.........",
    "........XX...........XX.........",
    "........XX...........XX.........",
    "........XX...........XX.........",
    "........XXX..........XX.........",
    ".........XX.........XXX.........",
    ".........XXX........XX..........",
    "..........XXX......XXX..........",
    "...........XXXXXXXXXX...........",
    "............XXXXXXXX............",
};

SampleFrame drawn(const char* const* rows, size_t n, int32_t first_row)
{
    SampleFrame frame;
    for (size_t i = 0; i < n; ++i)
        for (int32_t x = 0; x < kFrameSide; ++x)
            if (rows[i][x] == 'X') frame.rows[first_row + static_cast<int32_t>(i)] |= uint32_t{1} << x;
    return frame;
}

SampleFrame reference(uint8_t code)
{
    SampleFrame frame;
    std::memcpy(frame.rows, ocr_record(ocr_find_reference(code)).bitmap, sizeof frame.rows);
    return frame;
}

TEST(PartOfAWhole, TheWholeIsReadWhereItLies)
{
    ocr = OcrEngine{};
    FontGeometry geometry;
    std::string error;
    ASSERT_TRUE(prepare_reading_font(source_path("samples/ocr-b.fnt"), {}, &geometry, &error)) << error;
    const struct {
        const char* what;
        SampleFrame frame;
        uint8_t read;
    } cases[] = {
        {"E a row taller and higher", drawn(kTallerE, std::size(kTallerE), 1), 'E'},
        {"0 as low as the capitals", drawn(kLowZero, std::size(kLowZero), 2), '0'},
        {"U as the font draws it", reference('U'), 'U'},
        {"E as the font draws it", reference('E'), 'E'},
        {"[ as the font draws it", reference('['), '['},  // the part stays itself
        {"F as the font draws it", reference('F'), 'F'},
    };
    for (const auto& c : cases) {
        const CharReading r = read_frame(c.frame, 40);
        EXPECT_EQ(r.code, c.read) << c.what;
        EXPECT_EQ(r.how, HowFound::accepted) << c.what;
    }
}

}  // namespace
