// A letter and a digit that the measurement tells apart only in part,
// decided by their heights on the page where the frame says little.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unistd.h>

#include "ocr/ocr.h"
#include "tests/tools/ocrpage/draw.h"
#include "tests/tools/ocrpage/prepared_font.h"
#include "tests/tools/ocrpage/text_pages.h"
#include "tools/ocrpage/page_reading.h"
#include "tools/ocrpage/text_output.h"

namespace {

bool holds(const uint16_t* slots, uint8_t n, uint16_t slot)
{
    return std::find(slots, slots + n, slot) != slots + n;
}

}  // namespace

// Neither twins (the frame tells them apart in part) nor look-alikes (the
// digit stands taller): only the page's heights reach them.
TEST(OcrpageNearTwins, OcrBTwoAndEightHaveTheirCapitalsAsNearTwins)
{
    prepared_font("samples/ocr-b.fnt");
    static NearTwinTable near;
    static TwinTable twins;
    static LookAlikeTable alikes;
    for (const auto& [digit, capital] : {std::pair{'2', 'Z'}, std::pair{'8', 'B'}}) {
        const uint16_t d = ocr_find_reference(static_cast<uint8_t>(digit));
        const uint16_t c = ocr_find_reference(static_cast<uint8_t>(capital));
        const uint16_t* slots = nullptr;
        uint8_t n = near_twins_of(&near, d, &slots);
        EXPECT_TRUE(holds(slots, n, c)) << digit;
        n = near_twins_of(&near, c, &slots);
        EXPECT_TRUE(holds(slots, n, d)) << capital;
        n = twins_of(&twins, d, &slots);
        EXPECT_FALSE(holds(slots, n, c)) << digit;
        n = look_alikes_of(&alikes, d, &slots);
        EXPECT_FALSE(holds(slots, n, c)) << digit;
    }
}

// Where a character's height stands, and how well the fit meets its line,
// decide whether its near twin is named.
TEST(OcrpageNearTwins, HeightNamesTheTwinOnlyWhereTheFitTells)
{
    prepared_font("samples/ocr-b.fnt");
    static NearTwinTable near;
    const uint16_t z = ocr_find_reference('Z'), two = ocr_find_reference('2');
    const double z_rows = ocr_record(z).ink_height, two_rows = ocr_record(two).ink_height;
    ASSERT_GE(two_rows - z_rows, kLeastRowsApart);
    const HeightFit page{1, 0}, small{0.25, 0};
    const struct {
        const char* what;
        HeightFit fit;
        double height, miss;
        bool named;
    } cases[] = {
        {"a capital's height", page, z_rows, 0.5, false},
        {"most of the way to the digit's", page, z_rows + 0.7 * (two_rows - z_rows), 0.5, true},
        {"the digit's", page, two_rows, 0.5, true},
        {"the digit's on a line the fit misses by far", page, two_rows, 3 * (two_rows - z_rows), false},
        {"print too small to tell by a row", small, small.predict_rows(two_rows), 0.1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(near_twin_by_height(&near, z, c.height, c.fit, c.miss) == two, c.named) << c.what;
}

// A cut three pixels bolder brings a "2" within a "Z"'s limits and an "8"
// within a "B"'s (flight numbers, seats and a zone's optional data read
// "JN1Z17", "3ZE", "4OOZ5B1"), and codes leave no word to lean on.
TEST(OcrpageNearTwins, BoldCodesReadTheirDigitsByHeight)
{
    if (access(kOcrBFace, R_OK) != 0) GTEST_SKIP();
    const std::u32string text =
        U"FLIGHT JN1217 SEAT 32E GATE B28\n"
        U"REF 2Z8B 8S53-9A4Y8 20MAY22\n"
        U"Z2B8Z2B8 82ZB 2BZ8 B2Z8 8Z2B\n"
        U"IDBRAQ60OV115<4OO25B1<<<<<<<<<\n"
        U"FLIGHT RR2734 SEAT 19D GATE D31\n"
        U"FLIGHT ZU5518 SEAT 5E GATE A34\n"
        U"FLIGHT KL9648 SEAT 25F GATE A33\n";
    const std::string expected = ascii_of(text);
    static PageReading reading;
    for (unsigned size : {39u, 44u, 47u}) {
        const Bitmap bold = thicker(thicker(thicker(ocrb_page(text, size))));
        const FontGeometry geometry = prepared_font("samples/ocr-b.fnt");
        read_page(bold, geometry, ReadOptions{40}, &reading);
        const std::string read = reading_text(reading, "?");
        ASSERT_EQ(read.size(), expected.size()) << size << "\n" << read;
        // So bold an "S" reads as "$" too; the pairs are what is asked.
        int confused = 0;
        for (size_t i = 0; i < read.size(); ++i) {
            const char e = expected[i], r = read[i];
            confused += (e == '2' && r == 'Z') || (e == 'Z' && r == '2') || (e == '8' && r == 'B') ||
                        (e == 'B' && r == '8');
        }
        EXPECT_EQ(confused, 0) << size << "\n" << read;
    }
}
