// The speck rule of the layout at each of its three boundaries: a
// component is a speck with at most two pixels, with no side longer than a
// twelfth of the typical height, or with at most a hundredth of the ink of
// a square that high. Each row of the table sits on one boundary, the
// other two clauses failing, so that a clause moved or dropped changes a
// row.
//
// For a real component the second clause implies the third (a box of side
// h / 12 holds at most h * h / 144 pixels); its rows give the component more
// pixels than its box could hold, the one way it decides alone.
#include <gtest/gtest.h>

#include <string>

#include "tools/ocrpage/layout.h"

namespace {

Component component(int32_t width, int32_t height, uint32_t pixels)
{
    Component c;
    c.box = {10, 20, 10 + width, 20 + height};
    c.pixels = pixels;
    return c;
}

struct SpeckCase {
    const char* what;
    int32_t width, height;
    uint32_t pixels;
    int32_t ink_height;
    bool speck;
};

TEST(IsSpeck, EachClauseAtItsBoundary)
{
    const SpeckCase cases[] = {
        // Two pixels or fewer, far apart in a tall box: specks; three are not.
        {"2 pixels", 40, 40, 2, 12, true},
        {"3 pixels", 40, 40, 3, 12, false},
        {"1 pixel", 1, 1, 1, 1, true},
        // A side of a twelfth of the height is a speck, one pixel more is
        // not (ink_height 240: its square's hundredth is 576 pixels).
        {"side 20 of 240", 20, 20, 600, 240, true},
        {"side 21 of 240", 21, 20, 600, 240, false},
        {"tall side 21 of 240", 20, 21, 600, 240, false},
        // A hundredth of the square's ink is a speck, one pixel more is not
        // (ink_height 30: 9 pixels; sides 3 to 10 beyond a twelfth).
        {"9 pixels of 30", 10, 10, 9, 30, true},
        {"10 pixels of 30", 10, 10, 10, 30, false},
        {"576 pixels of 240", 40, 40, 576, 240, true},
        {"577 pixels of 240", 40, 40, 577, 240, false},
    };
    for (const SpeckCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(is_speck(component(c.width, c.height, c.pixels), c.ink_height), c.speck);
    }
}

}  // namespace
