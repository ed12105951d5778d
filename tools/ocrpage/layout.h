// Page layout: the ink of a page cut into text lines and characters, with
// the blanks between characters of a fixed-pitch line.
//
//   1. 8-connected components on runs (components.h).
//   2. Specks far smaller than the text are dropped: up to two pixels, or at
//      most a twelfth of the typical component's height across, or with at
//      most a hundredth of the ink of a square that high; a mark within
//      another component's box (the dot of a zero) is weighed against that
//      component's height instead.
//      Components more than four times as tall as the typical one (frames,
//      vertical rules, pictures) are no text and are left out too.
//   3. Components whose rows overlap form a line; a line much thinner than
//      the others (the dots of a row of "i", say) joins its nearest line.
//      A line of only a few small marks scattered far apart (toner specks
//      between a copy's lines) is dropped as specks.
//   4. Within a line, components whose columns overlap form a character, so
//      the dot of "i" and the parts of ":" or "%" join their character; parts
//      that together fit well inside one advance (the two strokes of a
//      double quote) do too.
//   5. The advance is the line's median distance between character centres
//      (the page's when the line is too short to tell); a character wider
//      than 1.5 advances is split at the advance, each cut in the column of
//      least ink near it (its distance from the advance counted too).
//   6. The baseline may slope (a page scanned a little askew, up to about a
//      degree): the slope at which the most characters end on one row.
//   7. Blanks: a centre distance of k advances puts k - 1 blanks in front of
//      a character, so fixed-pitch columns stay aligned; in front of a
//      line's first character, one blank per advance from the leftmost
//      first character of the lines of the same advance (within 5 %).
#pragma once

#include <cstddef>  // bitmap.h uses size_t
#include <cstdint>
#include <vector>

#include "tools/imageio/bitmap.h"
#include "tools/ocrpage/components.h"
#include "tools/ocrpage/grey_frame.h"

struct PageChar {
    Box box;                   // its ink on the page
    uint32_t first_part = 0;   // into PageLayout::parts: component numbers
    uint32_t part_count = 0;
    int32_t spaces_before = 0; // blanks between it and the character before
                               // (the line's left edge for the first one)
    bool split = false;        // cut out of a wider run of touching ink
};

struct PageLine {
    Box box;
    int32_t baseline = 0;      // the most common bottom row of its characters,
                               // at its left edge (box.x0)
    double slope = 0;          // rows the baseline falls a column (a skewed page)
    double advance = 0;        // character advance in pixels
    uint32_t first_char = 0;   // into PageLayout::chars
    uint32_t char_count = 0;
};

struct PageLayout {
    PageInk ink;
    std::vector<uint32_t> parts;
    std::vector<PageChar> chars;
    std::vector<PageLine> lines;  // top to bottom
    uint32_t specks = 0;          // components dropped as specks
    std::vector<uint32_t> speck_components;  // those of them dropped one by one
    uint32_t graphics = 0;        // components left out as too tall for text
    int32_t ink_height = 0;       // typical component height, weighted by ink
    // The grey the page was cut from, in the page's frame, while it is
    // read (layout_page leaves it as it was).
    GreyFraming grey;
};

// The baseline row under column x of a line whose baseline at its left edge
// is `baseline`.
int32_t baseline_under(const PageLine& line, int32_t baseline, double x);

// Lays out page into layout (vectors reused). A page without ink gives no line.
// `found`, when given, holds the page's components already (find_components
// of this very page): they are taken instead of found again.
void layout_page(const Bitmap& page, PageLayout* layout, const PageInk* found = nullptr);

// The character's own ink (only its components, and for a split character
// only its columns) in a bitmap the size of its box.
Bitmap character_ink(const PageLayout& layout, const PageChar& c);
// The same into `out`, whose room is used again: a page's characters are
// taken out one after another.
void character_ink_into(const PageLayout& layout, const PageChar& c, Bitmap* out);

// Components of fewer pixels do not count towards a page's typical
// height: on a sparse page with salt-and-pepper noise the noise, weighed by
// its ink, can outweigh the text, and noise clumps this large are rare
// (well under one a page at 4 % noise).
constexpr uint32_t kLeastInkForHeight = 8;

// True when a component of this size and ink is a speck on a page whose
// typical component is ink_height rows tall.
bool is_speck(const Component& c, int32_t ink_height);
// True when it is too tall to be text there.
bool is_graphic(const Component& c, int32_t ink_height);
