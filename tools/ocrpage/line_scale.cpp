// Text heights of lines.
#include "tools/ocrpage/line_scale.h"

#include <algorithm>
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
