// Text heights of lines.
#include "tools/ocrpage/line_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tools/ocrpage/median.h"

double line_text_height(const PageLayout& layout, const PageLine& line)
{
    const int32_t tolerance = std::max<int32_t>(1, line.box.height() / 20);
    std::vector<double> standing;
    for (uint32_t i = 0; i < line.char_count; ++i) {
        const PageChar& c = layout.chars[line.first_char + i];
        const int32_t baseline = baseline_under(line, line.baseline, (c.box.x0 + c.box.x1) / 2.0);
        if (std::abs(c.box.y1 - 1 - baseline) <= tolerance) standing.push_back(c.box.height());
    }
    if (standing.size() < 2) return 0;
    // The tall end of the line, robust to a character or two made taller by
    // a neighbouring mark or a speck.
    std::sort(standing.begin(), standing.end());
    const double tall = standing[(standing.size() - 1) * 9 / 10];
    std::vector<double> capitals;
    for (double h : standing)
        if (h >= 0.93 * tall) capitals.push_back(h);
    return capitals.size() >= 2 ? median(capitals) : 0;
}

std::vector<double> line_text_heights(const PageLayout& layout)
{
    std::vector<double> heights;
    std::vector<double> known;
    for (const PageLine& line : layout.lines) {
        heights.push_back(line_text_height(layout, line));
        if (heights.back() > 0) known.push_back(heights.back());
    }
    const double page = median(known);
    for (size_t i = 0; i < heights.size(); ++i) {
        if (heights[i] <= 0 || heights[i] < 0.85 * page) {
            heights[i] = page > 0 ? page : layout.lines[i].box.height();
        }
    }
    return heights;
}

namespace {

bool holds_text(const PageLine& line, double text_height) { return line.box.height() * 2 >= text_height; }

// The typical distance between the baselines of neighbouring text lines:
// the median of those no more than one and a half times the shortest
// quarter of them, so blank lines between paragraphs do not count.
double line_pitch(const PageLayout& layout, const std::vector<double>& heights)
{
    std::vector<double> steps;
    const PageLine* above = nullptr;
    for (size_t l = 0; l < layout.lines.size(); ++l) {
        const PageLine& line = layout.lines[l];
        if (!holds_text(line, heights[l])) continue;
        if (above != nullptr) {
            const double step = line.baseline - baseline_under(*above, above->baseline, line.box.x0);
            if (step > 0) steps.push_back(step);
        }
        above = &line;
    }
    if (steps.empty()) return 0;
    std::sort(steps.begin(), steps.end());
    const double short_end = steps[(steps.size() - 1) / 4];
    std::vector<double> pitches;
    for (double s : steps)
        if (s <= 1.5 * short_end) pitches.push_back(s);
    return median(pitches);
}

}  // namespace

void place_mark_lines(const std::vector<double>& heights, PageLayout* layout)
{
    std::vector<PageLine>& lines = layout->lines;
    const double pitch = line_pitch(*layout, heights);
    if (!(pitch > 0)) return;
    for (size_t l = 0; l < lines.size(); ++l) {
        PageLine& marks = lines[l];
        if (holds_text(marks, heights[l])) continue;
        // The nearest text line, by the rows between their baselines.
        const PageLine* text = nullptr;
        double text_baseline = 0;
        for (size_t t = 0; t < lines.size(); ++t) {
            if (!holds_text(lines[t], heights[t])) continue;
            const double b = baseline_under(lines[t], lines[t].baseline, marks.box.x0);
            if (text == nullptr || std::abs(b - marks.baseline) < std::abs(text_baseline - marks.baseline))
                text = &lines[t], text_baseline = b;
        }
        if (text == nullptr) continue;
        const double steps = std::round((marks.baseline - text_baseline) / pitch);
        if (steps == 0) continue;  // no room for a line between them: keep what the layout saw
        marks.baseline = static_cast<int32_t>(std::lround(text_baseline + steps * pitch));
    }
}
