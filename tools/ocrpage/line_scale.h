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

// Lines of small marks only (rules of "-", "_" or "=" across a listing) give
// the layout no baseline: their marks' bottoms are all it sees, and a dash
// framed there reads as a period. Each line whose height is under half its
// text height (`heights`, as line_text_heights gives) takes the baseline of
// the nearest line of text moved on by whole line pitches (the page's
// median distance between the baselines of neighbouring text lines) to the
// nearest to its marks' bottom row. A page of fewer than two text lines
// keeps the layout's baselines.
void place_mark_lines(const std::vector<double>& heights, PageLayout* layout);
