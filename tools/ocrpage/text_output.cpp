// Page text.
#include "tools/ocrpage/text_output.h"

#include "text/utf8.h"

// Writes a page reading as text and cuts text back into lines. for_each_printed walks the reading
// and passes over noise, so the callbacks here append only blanks, characters or the reject mark,
// and line ends.
std::string reading_text(const PageReading& reading, const std::string& reject_mark)
{
    std::string out;
    for_each_printed(
        reading,
        [&](int32_t blanks, const CharReading& r) {
            out.append(static_cast<size_t>(std::max(0, blanks)), ' ');
            if (r.how == HowFound::rejected) {
                out += reject_mark;
            } else {
                append_utf8(&out, r.character);
            }
        },
        [&] { out += '\n'; });
    return out;
}

std::vector<std::string> text_lines(const std::string& text)
{
    std::vector<std::string> lines;
    // Stepping past the newline makes "a\n\nb\n" give "a", "" and "b", with no empty line after
    // the last newline.
    for (size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
    }
    return lines;
}
