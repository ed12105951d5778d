// Page text.
#include "tools/ocrpage/text_output.h"

#include "tools/textpage/utf8.h"

std::string reading_text(const PageReading& reading, const std::string& reject_mark)
{
    std::string out;
    const PageLayout& layout = reading.layout;
    for (const PageLine& line : layout.lines) {
        for (uint32_t i = 0; i < line.char_count; ++i) {
            const uint32_t k = line.first_char + i;
            out.append(static_cast<size_t>(layout.chars[k].spaces_before), ' ');
            const CharReading& r = reading.chars[k];
            if (r.how == HowFound::rejected) {
                out += reject_mark;
            } else {
                append_utf8(&out, r.character);
            }
        }
        out += '\n';
    }
    return out;
}
