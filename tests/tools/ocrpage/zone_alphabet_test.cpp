// A zone holds only capitals, digits and fillers: what its lines read as
// anything else is taken for the nearest of those, while the same mark on
// a line of text stays.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "ocr/ocr.h"
#include "tests/support/paths.h"
#include "tests/tools/ocrpage/prepared_font.h"
#include "tests/tools/ocrpage/text_pages.h"
#include "tools/ocrpage/page_reading.h"
#include "tools/ocrpage/reading_font.h"
#include "tools/ocrpage/text_output.h"

namespace {

std::string read_text(const std::u32string& printed)
{
    const FontGeometry geometry = prepared_font("samples/ocr-b.fnt");
    static PageReading reading;
    read_page(ocrb_page(printed, 42), geometry, ReadOptions{40}, &reading);
    return reading_text(reading, "?");
}

bool in_zone_alphabet(const std::string& line)
{
    return line.find_first_not_of("<0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos;
}

}  // namespace

TEST(OcrpageZoneAlphabet, MarksInAZonesLinesAreItsCharacters)
{
    if (access(kOcrBFace, R_OK) != 0) GTEST_SKIP();
    // A blurred "S" can measure as "$"; here the marks are printed outright.
    // A card's two lines of 36 hold few fillers, none of them in a run; a
    // passport's name line shows itself a zone's by its filler run.
    const std::u32string zones[] = {
        U"I<INDKOWALSKI<IBRAHIM<<O$KAR<JOHN<LU\n39$B2371<4ISR7701258F29070440108BLZ0\n",
        U"P<GBRLOPES<OKONKWO<<IBRAHIM<YU$UF<<<<<<<<<<<\n",
        U"I<UTOD231458907<<<<<<<<<<<<<<<\n7408122F1204159UTO<<<<<<<<<<<6\nERIK%SON<<ANNA<MARIA<<<<<<<<<<\n",
    };
    for (const std::u32string& zone : zones) {
        const std::string read = read_text(zone);
        for (size_t from = 0, to; (to = read.find('\n', from)) != std::string::npos; from = to + 1)
            EXPECT_TRUE(in_zone_alphabet(read.substr(from, to - from))) << read;
    }
    // Lines of text keep their marks: one with blanks, and a line of a
    // zone's length with no second line of that length to make a zone.
    const std::u32string texts[] = {
        U"PAID $15 IN CASH ON 2024-03-08\n",
        U"I<INDKOWALSKI<IBRAHIM<<O$KAR<JOHN<LU\n",
        U"I<INDKOWALSKI<IBRAHIM<<O$KAR<JOHN<LU\nPAID 15 IN CASH\n",
    };
    for (const std::u32string& text : texts) EXPECT_EQ(read_text(text), ascii_of(text));
}
