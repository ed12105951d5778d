// The text of a page reading, as ocrpage prints it.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/ocrpage/page_reading.h"

// UTF-8: one line of text a page line, each ending in "\n"; blanks as the
// layout counted them; a rejected character as reject_mark (UTF-8); noise
// (CharReading::noise) left out, the blanks around it counted again.
std::string reading_text(const PageReading& reading, const std::string& reject_mark);

// The lines of a text, each without its "\n" (a last line without one
// counts too).
std::vector<std::string> text_lines(const std::string& text);

// Calls visit(blanks, reading) for every character printed, in order, and
// end_line() after each page line: what reading_text writes.
template <class Visit, class EndLine>
void for_each_printed(const PageReading& reading, Visit visit, EndLine end_line)
{
    const PageLayout& layout = reading.layout;
    for (const PageLine& line : layout.lines) {
        // Blanks before a character are counted from the last character
        // printed; past noise left out, from its place one advance on.
        int32_t carried = 0;
        const PageChar* last = nullptr;
        for (uint32_t i = 0; i < line.char_count; ++i) {
            const uint32_t k = line.first_char + i;
            const PageChar& c = layout.chars[k];
            const CharReading& r = reading.chars[k];
            if (r.noise) {
                carried += c.spaces_before + 1;
                continue;
            }
            int32_t blanks = c.spaces_before + carried;
            if (carried > 0 && last != nullptr && line.advance > 0) {
                const double steps = ((c.box.x0 + c.box.x1) - (last->box.x0 + last->box.x1)) / 2.0 / line.advance;
                blanks = std::max<int32_t>(0, static_cast<int32_t>(std::lround(steps)) - 1);
            }
            visit(blanks, r);
            carried = 0;
            last = &c;
        }
        end_line();
    }
}
