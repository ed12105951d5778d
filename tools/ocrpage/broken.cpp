// Characters a worn copy broke in two, read whole again.
#include "tools/ocrpage/broken.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kBrokenPitch = 0.7;   // of the advance, centre to centre
constexpr double kMostWidth = 1.05;    // of the advance, the two together

double centre(const Box& b) { return (b.x0 + b.x1) / 2.0; }

}  // namespace

// Works in place: an accepted pair goes into the left slot and the right slot is only marked
// joined, so indices into layout.chars and reading->chars keep matching.
void decide_broken(PageReading* reading, int32_t baseline_row, int reject_above)
{
    PageLayout& layout = reading->layout;
    for (size_t l = 0; l < layout.lines.size() && l < reading->lines.size(); ++l) {
        const PageLine& line = layout.lines[l];
        const double text_height = reading->lines[l].text_height;
        if (line.advance <= 0) continue;
        // Written as i + 1 so that a line of no characters does not wrap round.
        for (uint32_t i = 0; i + 1 < line.char_count; ++i) {
            PageChar& left = layout.chars[line.first_char + i];
            PageChar& right = layout.chars[line.first_char + i + 1];
            CharReading& a = reading->chars[line.first_char + i];
            CharReading& b = reading->chars[line.first_char + i + 1];
            if (a.joined || b.joined || right.spaces_before > 0 || left.split || right.split) continue;
            // With an advance of 20, boxes 0 to 8 and 10 to 18 have centres 10 apart, under 14,
            // and span 18, within 21.
            if (centre(right.box) - centre(left.box) >= kBrokenPitch * line.advance) continue;
            // Pieces of a stroke, not a speck beside a letter.
            if (left.box.height() * 3 < text_height || right.box.height() * 3 < text_height) continue;
            Box both = left.box;
            both.add(right.box);
            if (both.width() > kMostWidth * line.advance) continue;
            PageChar whole = left;
            whole.box = both;
            // A character's parts are one consecutive range, so both pieces' parts are copied to
            // the end of layout.parts to form a new one.
            whole.first_part = static_cast<uint32_t>(layout.parts.size());
            for (const PageChar* c : {&left, &right})
                for (uint32_t p = 0; p < c->part_count; ++p) layout.parts.push_back(layout.parts[c->first_part + p]);
            whole.part_count = left.part_count + right.part_count;
            CharReading w = read_frame(frame_on_its_line(layout, line, whole, a.scale, baseline_row), reject_above);
            w.scale = a.scale;
            w.second_pass = a.second_pass;
            if (!accepted_by_search(w) || w.error >= kDoubtfulError) {
                // Cuts off the copies just appended, leaving the layout as it was before the
                // trial.
                layout.parts.resize(whole.first_part);
                continue;
            }
            a = w;
            left = whole;
            b = CharReading{};
            b.joined = true;
            // Steps past the absorbed piece, so a third fragment is not added to this pair.
            ++i;
        }
    }
}
