// Runs and their 8-connected components.
#include "tools/ocrpage/components.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

namespace {

// Eight bytes of a row starting at byte i, the leftmost pixel in the top bit;
// bytes past the row read as 0.
uint64_t row_word(const uint8_t* row, uint32_t stride, uint32_t i)
{
    uint64_t word = 0;
    if (stride - i >= 8) {
        std::memcpy(&word, row + i, 8);
        return __builtin_bswap64(word);
    }
    uint8_t bytes[8] = {};
    std::memcpy(bytes, row + i, stride - i);
    std::memcpy(&word, bytes, 8);
    return __builtin_bswap64(word);
}

int32_t find_root(std::vector<uint32_t>& parent, uint32_t i)
{
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return static_cast<int32_t>(i);
}

void unite(std::vector<uint32_t>& parent, uint32_t a, uint32_t b)
{
    uint32_t ra = static_cast<uint32_t>(find_root(parent, a));
    uint32_t rb = static_cast<uint32_t>(find_root(parent, b));
    if (ra == rb) return;
    // The older run stays the root, so components keep the order of their first run.
    if (rb < ra) std::swap(ra, rb);
    parent[rb] = ra;
}

}  // namespace

// Scans the row eight bytes at a time; a word without a colour change is
// passed whole, so white space and long strokes cost one test a word.
void find_row_runs(const Bitmap& page, uint32_t y, std::vector<InkRun>* runs)
{
    const uint8_t* row = page.row(y);
    // Bits past the width should be 0; a page that breaks that still gives
    // no run outside it.
    const int32_t width = static_cast<int32_t>(page.width);
    bool in_run = false;
    int32_t start = 0;
    for (uint32_t i = 0; i < page.stride; i += 8) {
        const uint64_t word = row_word(row, page.stride, i);
        const uint64_t same = in_run ? ~uint64_t{0} : 0;
        if (word == same) continue;
        // Walk the colour changes of the word: each is a leading run of the
        // current colour followed by the other colour.
        uint64_t rest = in_run ? ~word : word;  // set bits: the other colour
        int32_t bit = 0;
        while (bit < 64) {
            const uint64_t shifted = rest << bit;
            if (shifted == 0) break;
            bit += std::countl_zero(shifted);
            const int32_t x = static_cast<int32_t>(i * 8) + bit;
            if (!in_run) {
                start = x;
            } else if (start < std::min(x, width)) {
                runs->push_back({static_cast<int32_t>(y), start, std::min(x, width)});
            }
            in_run = !in_run;
            rest = ~rest;
        }
    }
    if (in_run && start < width) runs->push_back({static_cast<int32_t>(y), start, width});
}

void find_components(const Bitmap& page, PageInk* ink)
{
    ink->runs.clear();
    ink->components.clear();
    ink->component_runs.clear();
    std::vector<uint32_t>& row_start = ink->row_start;
    row_start.assign(page.height + 1, 0);
    for (uint32_t y = 0; y < page.height; ++y) {
        row_start[y] = static_cast<uint32_t>(ink->runs.size());
        find_row_runs(page, y, &ink->runs);
    }
    row_start[page.height] = static_cast<uint32_t>(ink->runs.size());

    const std::vector<InkRun>& runs = ink->runs;
    std::vector<uint32_t>& parent = ink->parent;
    parent.resize(runs.size());
    std::iota(parent.begin(), parent.end(), 0u);
    for (uint32_t y = 1; y < page.height; ++y) {
        uint32_t a = row_start[y - 1];
        const uint32_t a_end = row_start[y];
        uint32_t b = row_start[y];
        const uint32_t b_end = row_start[y + 1];
        while (a < a_end && b < b_end) {
            // Touching, diagonals included: the columns overlap once widened by one.
            if (runs[a].x0 <= runs[b].x1 && runs[b].x0 <= runs[a].x1) unite(parent, a, b);
            if (runs[a].x1 < runs[b].x1) {
                ++a;
            } else {
                ++b;
            }
        }
    }

    std::vector<uint32_t>& label = ink->label;
    label.resize(runs.size());
    for (uint32_t i = 0; i < runs.size(); ++i) {
        const uint32_t root = static_cast<uint32_t>(find_root(parent, i));
        if (root == i) {
            label[i] = static_cast<uint32_t>(ink->components.size());
            ink->components.push_back({});
        } else {
            label[i] = label[root];  // roots come first, so their label is set
        }
        Component& c = ink->components[label[i]];
        const InkRun& r = runs[i];
        c.box.add({r.x0, r.y, r.x1, r.y + 1});
        c.pixels += static_cast<uint32_t>(r.x1 - r.x0);
        ++c.run_count;
    }
    uint32_t offset = 0;
    for (Component& c : ink->components) {
        c.first_run = offset;
        offset += c.run_count;
        c.run_count = 0;
    }
    ink->component_runs.resize(runs.size());
    for (uint32_t i = 0; i < runs.size(); ++i) {
        Component& c = ink->components[label[i]];
        ink->component_runs[c.first_run + c.run_count++] = i;
    }
}
