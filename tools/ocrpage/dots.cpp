// Dots the cut lost, given back to the characters they belong to.
#include "tools/ocrpage/dots.h"

#include <algorithm>

namespace {

// A doubtful reading (recognize_frame.h) is tried with the speck over it;
// the speck's reading must be nearer by at least kDotGain, so that a stray
// mark never displaces a fair reading.
constexpr int kDotGain = 8;

}  // namespace

int64_t dot_over(const PageLayout& layout, const PageLine& line, const PageChar& c)
{
    const std::vector<uint32_t>& specks = layout.speck_components;
    if (specks.empty() || specks.size() * 8 > layout.chars.size()) return -1;
    const int32_t most_gap = std::max(2, layout.ink_height / 4);
    const int32_t least_drop = std::max(2, line.box.height() / 6);
    if (c.split || c.box.y0 - line.box.y0 < least_drop) return -1;
    for (uint32_t s : specks) {
        const Box& d = layout.ink.components[s].box;
        if (d.y0 < line.box.y0 || d.y1 > c.box.y0 || c.box.y0 - d.y1 > most_gap) continue;
        if (d.x0 < c.box.x0 || d.x1 > c.box.x1) continue;
        return s;
    }
    return -1;
}

void decide_dots(PageReading* reading, int32_t baseline_row, int reject_above)
{
    PageLayout& layout = reading->layout;
    if (layout.speck_components.empty()) return;
    for (const PageLine& line : layout.lines)
        for (uint32_t i = 0; i < line.char_count; ++i) {
            CharReading& r = reading->chars[line.first_char + i];
            PageChar& c = layout.chars[line.first_char + i];
            if (!doubtful_reading(r)) continue;
            const int64_t dot = dot_over(layout, line, c);
            if (dot < 0) continue;
            // The character with its dot: its parts copied to the end of
            // the list with the speck after them.
            PageChar dotted = c;
            dotted.first_part = static_cast<uint32_t>(layout.parts.size());
            for (uint32_t p = 0; p < c.part_count; ++p) layout.parts.push_back(layout.parts[c.first_part + p]);
            layout.parts.push_back(static_cast<uint32_t>(dot));
            dotted.part_count = c.part_count + 1;
            dotted.box.add(layout.ink.components[static_cast<size_t>(dot)].box);
            CharReading d = read_frame(frame_on_its_line(layout, line, dotted, r.scale, baseline_row), reject_above);
            d.scale = r.scale;
            d.second_pass = r.second_pass;
            if (accepted_by_search(d) && d.error + kDotGain <= r.error) {
                r = d;
                c = dotted;
            } else {
                layout.parts.resize(dotted.first_part);
            }
        }
}
