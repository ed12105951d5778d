// Flat bars read as tildes, read as hyphens.
#include "tools/ocrpage/flat_marks.h"

#include "ocr/ocr.h"

void decide_flat_marks(PageReading* reading)
{
    const uint16_t hyphen = ocr_find_reference('-');
    // A font without a hyphen has nothing to put in the tilde's place, so the readings stay.
    if (hyphen == kNoRecord) return;
    const PageLayout& layout = reading->layout;
    for (size_t l = 0; l < layout.lines.size() && l < reading->lines.size(); ++l) {
        const PageLine& line = layout.lines[l];
        const double text_height = reading->lines[l].text_height;
        for (uint32_t i = line.first_char; i < line.first_char + line.char_count; ++i) {
            CharReading& r = reading->chars[i];
            if (r.how == HowFound::rejected || r.character != U'~') continue;
            // Multiplied rather than divided, so an exact eighth counts as flat: at text height 40
            // a box 5 rows tall becomes a hyphen, one of 6 stays a tilde.
            if (layout.chars[i].box.height() * 8 > text_height) continue;
            take_reference(&r, hyphen);
            r.by_proportions = true;
        }
    }
}
