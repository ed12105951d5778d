// Runs and their 8-connected components.
#include "tools/ocrpage/components.h"

#include <cpuid.h>

#include <bit>
#include <cstring>

namespace {

// Eight bytes of a row starting at byte i of its first `bytes`, the leftmost
// pixel in the top bit; bytes past them read as 0.
uint64_t row_word(const uint8_t* row, uint32_t bytes, uint32_t i)
{
    uint64_t word = 0;
    if (bytes - i >= 8) {
        std::memcpy(&word, row + i, 8);
        return __builtin_bswap64(word);
    }
    uint8_t tail[8] = {};
    std::memcpy(tail, row + i, bytes - i);
    std::memcpy(&word, tail, 8);
    return __builtin_bswap64(word);
}

// Path halving: every run on the way ends up nearer its root.
uint32_t find_root(uint32_t* parent, uint32_t i)
{
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

// Joins run b of the row being labelled to run a of the row above. The
// older root stays the root, so every set's root is its first run and a
// run's parent is never later than the run itself.
void join(uint32_t* parent, uint32_t a, uint32_t b)
{
    const uint32_t ra = find_root(parent, a);
    if (parent[b] == b) {
        // b's first neighbour above: b has no set of its own yet, since
        // nothing later than a run of the row above has been a root.
        parent[b] = ra;
        return;
    }
    const uint32_t rb = find_root(parent, b);
    if (ra < rb) {
        parent[rb] = ra;
    } else if (rb < ra) {
        parent[ra] = rb;
    }
}

// Joins the runs of one row (b to b_end) to those of the row above that
// they touch, diagonals included: the columns overlap once widened by one.
// Both rows go left to right, so the first run above that can reach a run
// only moves right; a run usually touches one run above, and so costs one
// test or two.
void join_rows(const InkRun* runs, uint32_t* parent, uint32_t a, uint32_t a_end, uint32_t b, uint32_t b_end)
{
    for (; b < b_end && a < a_end; ++b) {
        const InkRun& run = runs[b];
        while (a < a_end && runs[a].x1 < run.x0) ++a;
        for (uint32_t k = a; k < a_end && runs[k].x0 <= run.x1; ++k) join(parent, k, b);
    }
}

// The word's bits in the opposite order, so that the leftmost pixel is the
// lowest bit and colour changes come out left to right with the cheap
// lowest-bit operations.
uint64_t reversed(uint64_t w)
{
    w = ((w >> 1) & 0x5555555555555555u) | ((w & 0x5555555555555555u) << 1);
    w = ((w >> 2) & 0x3333333333333333u) | ((w & 0x3333333333333333u) << 2);
    w = ((w >> 4) & 0x0F0F0F0F0F0F0F0Fu) | ((w & 0x0F0F0F0F0F0F0F0Fu) << 4);
    return __builtin_bswap64(w);
}

// The columns where row y changes colour, left to right, into edges (room
// for the row's width plus 72): a run starts at each even one and ends at
// the next. Scans the row eight bytes at a time; a word's changes are its
// bits that differ from the pixel to their left, so white space and long
// strokes cost one test a word, and the changes of a word are written four
// at a time without a test each, the count moving on by how many there are.
// Returns the number of edges, even: a run reaching the right edge ends at
// the width.
[[gnu::always_inline]] inline uint32_t scan_row_edges(const Bitmap& page, uint32_t y, int32_t* edges)
{
    const uint8_t* row = page.row(y);
    // Bits past the width should be 0; a page that breaks that still gives
    // no run outside it, as they are masked off.
    const uint32_t width = page.width;
    const uint32_t bytes = std::min(page.stride, static_cast<uint32_t>((uint64_t{width} + 7) / 8));
    uint32_t n = 0;
    uint64_t last = 0;  // the previous word's last pixel, in the top bit
    for (uint32_t i = 0; i < bytes; i += 8) {
        uint64_t word = row_word(row, bytes, i);
        const uint32_t left = width - i * 8;
        if (left < 64) word &= ~(~uint64_t{0} >> left);
        const uint64_t changed = word ^ ((word >> 1) | last);
        last = word << 63;
        if (changed == 0) continue;
        uint64_t rest = reversed(changed);
        const int32_t base = static_cast<int32_t>(i * 8);
        const uint32_t count = static_cast<uint32_t>(std::popcount(rest));
        int32_t* out = edges + n;
        do {
            for (int k = 0; k < 4; ++k) {
                out[k] = base + std::countr_zero(rest);
                rest &= rest - 1;
            }
            out += 4;
        } while (rest != 0);
        n += count;
    }
    if (n % 2) edges[n++] = static_cast<int32_t>(width);
    return n;
}

// The same with the bit count and bit scan instructions, where the
// processor has them (nearly all do; the build does not assume it).
[[gnu::target("popcnt,bmi,bmi2,lzcnt")]] uint32_t row_edges_bmi(const Bitmap& page, uint32_t y, int32_t* edges)
{
    return scan_row_edges(page, y, edges);
}

uint32_t row_edges_plain(const Bitmap& page, uint32_t y, int32_t* edges)
{
    return scan_row_edges(page, y, edges);
}

using RowEdges = uint32_t (*)(const Bitmap&, uint32_t, int32_t*);

// LZCNT is asked of the processor directly (leaf 0x80000001, ECX bit 5):
// clang before 15 knows no name for it in __builtin_cpu_supports.
bool cpu_has_lzcnt()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid(0x80000001, &a, &b, &c, &d) != 0 && (c & (1u << 5)) != 0;
}

RowEdges row_edges_kernel()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
                   cpu_has_lzcnt()
               ? row_edges_bmi
               : row_edges_plain;
}


// Appends the runs of one row from its edges.
void add_runs(int32_t y, const int32_t* edges, uint32_t n, std::vector<InkRun>* runs)
{
    for (uint32_t k = 0; k < n; k += 2) runs->push_back({y, edges[k], edges[k + 1]});
}

}  // namespace

void find_row_runs(const Bitmap& page, uint32_t y, std::vector<InkRun>* runs)
{
    std::vector<int32_t> edges(size_t{page.width} + 72);
    add_runs(static_cast<int32_t>(y), edges.data(), row_edges_kernel()(page, y, edges.data()), runs);
}

void find_components(const Bitmap& page, PageInk* ink)
{
    std::vector<InkRun>& runs = ink->runs;
    std::vector<uint32_t>& parent = ink->parent;
    runs.clear();
    parent.clear();
    ink->components.clear();
    ink->component_runs.clear();
    // Room for a run a byte of the page, more than text has: room reserved
    // and not written costs no memory, and growing by copies would write
    // every run several times over.
    runs.reserve(page.bits.size());
    parent.reserve(page.bits.size());
    // Each row is joined to the one above as soon as it is found, while the
    // runs of both are still at hand.
    if (ink->edges.size() < size_t{page.width} + 72) ink->edges.resize(size_t{page.width} + 72);
    int32_t* edges = ink->edges.data();
    const RowEdges row_edges = row_edges_kernel();
    uint32_t above = 0;
    for (uint32_t y = 0; y < page.height; ++y) {
        const uint32_t first = static_cast<uint32_t>(runs.size());
        add_runs(static_cast<int32_t>(y), edges, row_edges(page, y, edges), &runs);
        const uint32_t end = static_cast<uint32_t>(runs.size());
        for (uint32_t i = first; i < end; ++i) parent.push_back(i);
        join_rows(runs.data(), parent.data(), above, first, first, end);
        above = first;
    }

    // In page order a run's parent comes first, so it already holds its
    // component number when the run is reached: parent becomes the label.
    std::vector<Component>& components = ink->components;
    const uint32_t count = static_cast<uint32_t>(runs.size());
    uint32_t* label = parent.data();
    for (uint32_t i = 0; i < count; ++i) {
        const InkRun& r = runs[i];
        const uint32_t p = label[i];
        if (p == i) {
            label[i] = static_cast<uint32_t>(components.size());
            Component c;
            c.box = {r.x0, r.y, r.x1, r.y + 1};
            c.pixels = static_cast<uint32_t>(r.x1 - r.x0);
            c.run_count = 1;
            components.push_back(c);
            continue;
        }
        label[i] = label[p];
        Component& c = components[label[i]];
        // Runs come row by row, so this run's row is the component's last.
        c.box.x0 = std::min(c.box.x0, r.x0);
        c.box.x1 = std::max(c.box.x1, r.x1);
        c.box.y1 = r.y + 1;
        c.pixels += static_cast<uint32_t>(r.x1 - r.x0);
        ++c.run_count;
    }
    uint32_t offset = 0;
    for (Component& c : components) {
        c.first_run = offset;
        offset += c.run_count;
    }
    // The next free place of each component, apart from the components
    // themselves: packed, they stay in the nearest cache.
    std::vector<uint32_t>& next = ink->next;
    next.resize(components.size());
    for (size_t k = 0; k < components.size(); ++k) next[k] = components[k].first_run;
    ink->component_runs.resize(count);
    uint32_t* grouped = ink->component_runs.data();
    for (uint32_t i = 0; i < count; ++i) grouped[next[label[i]]++] = i;
}
