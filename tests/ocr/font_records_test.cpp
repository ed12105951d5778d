// The records of the font in memory by code: the first record of a code
// before the end mark, and the character a report shows for it.
#include <gtest/gtest.h>

#include "ocr/engine.h"
#include "ocr/font_records.h"

namespace {

TEST(RecordLookupTest, FirstRecordOfACodeBeforeTheEndMark)
{
    ocr = OcrEngine{};
    ReferenceRecord* slots = ocr.font.slots;
    slots[0].code = 'A';
    slots[1].code = 32;
    slots[1].display_char = '#';
    slots[2].code = 'A';
    slots[3].code = 5;
    slots[3].display_char = 'q';
    slots[4].mark = 0xFF;
    slots[5].code = 'Z';  // after the end mark: not a record
    EXPECT_EQ(find_record_by_code('A'), &slots[0]);
    EXPECT_EQ(find_record_by_code(32), &slots[1]);
    EXPECT_EQ(find_record_by_code('Z'), nullptr);
    EXPECT_EQ(find_record_by_code(6), nullptr);
    EXPECT_EQ(display_char_of(32), '#');
    EXPECT_EQ(display_char_of(5), 'q');
    EXPECT_EQ(display_char_of('A'), 'A');
    EXPECT_EQ(display_char_of(33), '!');
    EXPECT_EQ(display_char_of(253), 253);

    slots[0].mark = 0xFF;  // a font without references
    EXPECT_EQ(find_record_by_code('A'), nullptr);
}

}  // namespace
