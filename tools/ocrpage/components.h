// Connected components of a page's ink, found on horizontal runs rather than
// pixel by pixel: a run joins the runs of the row above that it touches,
// diagonals included (8-connectivity).
#pragma once

#include <algorithm>
#include <cstddef>  // bitmap.h uses size_t
#include <cstdint>
#include <vector>

#include "tools/imageio/bitmap.h"

// A rectangle of page pixels, half-open: columns x0 to x1 - 1, rows y0 to
// y1 - 1. An empty box has x0 >= x1.
struct Box {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;

    int32_t width() const { return x1 - x0; }
    int32_t height() const { return y1 - y0; }
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    // Grows to hold other too (an empty box adds nothing).
    void add(const Box& other)
    {
        if (other.empty()) return;
        if (empty()) {
            *this = other;
            return;
        }
        x0 = x0 < other.x0 ? x0 : other.x0;
        y0 = y0 < other.y0 ? y0 : other.y0;
        x1 = x1 > other.x1 ? x1 : other.x1;
        y1 = y1 > other.y1 ? y1 : other.y1;
    }
};

// Ink pixels x0 to x1 - 1 of row y.
struct InkRun {
    int32_t y;
    int32_t x0;
    int32_t x1;
};

struct Component {
    Box box;
    uint32_t pixels = 0;
    uint32_t first_run = 0;  // into PageInk::component_runs
    uint32_t run_count = 0;
};

struct PageInk {
    std::vector<InkRun> runs;                 // in page order: row by row, left to right
    std::vector<Component> components;     // in the order of their first run
    std::vector<uint32_t> component_runs;  // run indices grouped by component, in page order
    // Room the labelling reuses from page to page: each run's parent in the
    // union of touching runs, then its component number.
    std::vector<uint32_t> parent;
    std::vector<int32_t> edges;  // a row's colour changes
    std::vector<uint32_t> next;  // each component's next place in component_runs
};

// Fills ink with the page's runs and components. The vectors are reused, so a
// caller that reads many pages keeps one PageInk.
void find_components(const Bitmap& page, PageInk* ink);

// Appends the runs of row y (ink pixels x0 to x1 - 1) to runs.
void find_row_runs(const Bitmap& page, uint32_t y, std::vector<InkRun>* runs);

// Calls visit(run) for every run of component c in the rows of box b whose
// columns reach into b's, in page order. A component's runs are in page
// order, so each row is found by a binary search: a narrow box over a long
// component (a piece of a split character) costs its own rows, not all the
// component's runs.
template <class Visit>
void for_runs_in(const PageInk& ink, const Component& c, const Box& b, Visit visit)
{
    const int32_t y0 = std::max(b.y0, c.box.y0);
    const int32_t y1 = std::min(b.y1, c.box.y1);
    if (y0 >= y1 || b.x1 <= c.box.x0 || b.x0 >= c.box.x1) return;
    const uint32_t* at = ink.component_runs.data() + c.first_run;
    const uint32_t* const end = at + c.run_count;
    // Most characters are their whole component: every run, none sought.
    if (b.x0 <= c.box.x0 && b.x1 >= c.box.x1 && b.y0 <= c.box.y0 && b.y1 >= c.box.y1) {
        for (; at != end; ++at) visit(ink.runs[*at]);
        return;
    }
    for (int32_t y = y0; y < y1; ++y) {
        at = std::partition_point(at, end, [&](uint32_t i) {
            const InkRun& r = ink.runs[i];
            return r.y < y || (r.y == y && r.x1 <= b.x0);
        });
        for (; at != end && ink.runs[*at].y == y && ink.runs[*at].x0 < b.x1; ++at) visit(ink.runs[*at]);
    }
}
