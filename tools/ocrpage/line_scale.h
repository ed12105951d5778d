// The text height of each line of a page, against which the font's own
// height gives the scale a line's characters are read at.
#pragma once

#include <vector>

#include "tools/ocrpage/layout.h"

// The median height of a line's capital-height characters: those standing
// on the baseline whose height is within 7 % of the tall end of them (the
// 90th percentile). 0 when fewer than two characters qualify.
double line_text_height(const PageLayout& layout, const PageLine& line);

// The text height of every line. A line too short to tell, or whose tallest
// characters are well below the page's (a line of small letters only), takes
// the median of the page's lines.
std::vector<double> line_text_heights(const PageLayout& layout);
