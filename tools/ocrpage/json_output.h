// The reading of a page as JSON: per line its box and baseline, per
// character its box, what was read, its error, how it was found and the
// scale it was read at.
#pragma once

#include <string>
#include <vector>

#include "tools/ocrpage/page_reading.h"

// {"width", "height", "fonts": [{"file", "baseline_row", "text_height"}],
//  "lines": [{"box": [x0, y0, x1, y1], "baseline" (at x0), "slope" (rows a
//             column), "advance", "text_height",
//             "scale", "font" (its number in "fonts"), "chars": [{"box", "code", "char", "error", "found",
//             "position", "scale", "clipped", "split", "spaces_before"}]}]}
// Boxes are half-open page pixels; "found" is "accepted" (with "position"
// 0-8), "skip_tried", "best", "rescanned" or "rejected" ("code" null, "char" the reject
// mark, "error" the best candidate's or null when no candidate completed).
struct FontUsed {
    std::string file;
    FontGeometry geometry;
};

std::string reading_json(const PageReading& reading, const std::vector<FontUsed>& fonts, uint32_t width,
                         uint32_t height, const std::string& reject_mark);

struct PageNotes;
// The same for a page read through read_page_image_with, with after the
// size its "page": {"grey", "surround_cleared" (a photographed document's
// surround laid over with paper), "binarization" ("bilevel", "threshold", "otsu"
// or "sauvola"), "threshold" (null unless global), "skew": {"degrees" (the
// lines' angle, counter-clockwise), "found", "straightened"}, "passes": [one
// a font: {"font", "winner" ("first" or "second": the second pass of the
// page's own cut), "second_tried", "learned_codes", "learned_from",
// "changed", "first" and "second": {"characters", "accepted",
// "near_limit", "rejected"}}], "warnings": [...]}. On a straightened page
// the boxes are pixels of the straightened page. Characters taken from the
// second pass say "second_pass": true.
std::string reading_json(const PageReading& reading, const std::vector<FontUsed>& fonts, const PageNotes& notes,
                         const std::string& reject_mark);
std::string reading_json(const PageReading& reading, const std::vector<FontUsed>& fonts, uint32_t width,
                         uint32_t height, const PageNotes* notes, const std::string& reject_mark);

// A JSON string literal of UTF-8 text.
std::string json_string(const std::string& utf8);
