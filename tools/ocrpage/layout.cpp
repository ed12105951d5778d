// Lines, characters, splits and blanks from a page's components.
#include "tools/ocrpage/layout.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <deque>
#include <map>

#include "tools/ocrpage/median.h"

namespace {

// A character being built: its box and its components.
struct Group {
    Box box;
    std::vector<uint32_t> parts;
    bool split = false;
};

double centre(const Box& b) { return (b.x0 + b.x1) / 2.0; }

// std::lround, inline: trying a slope rounds every character's bottom, and
// the library call was most of that cost. Below 2^31 the fraction v - t is
// exact, so halves round away from zero as the library does.
long round_half_away(double v)
{
    if (!(std::abs(v) < 0x1p31)) return std::lround(v);
    const long t = static_cast<long>(v);
    const double fraction = v - static_cast<double>(t);
    return t + (fraction >= 0.5) - (fraction <= -0.5);
}

// The typical height of the page's components: the median of their heights
// with each component weighted by its ink, so that thousands of noise pixels
// do not outweigh the characters, and the smallest left out while anything
// else is. A component spanning half the page
// across or down while four times as tall as the median component (the
// dark table around a photographed card, a black band along a copy's edge)
// is no candidate while anything else is: its ink would outweigh all the
// text.
int32_t weighted_median_height(const PageInk& ink, uint32_t page_width, uint32_t page_height)
{
    std::vector<double> plain;
    for (const Component& c : ink.components) plain.push_back(c.box.height());
    const double typical = median(plain);
    std::vector<std::pair<int32_t, uint32_t>> heights;
    uint64_t total = 0;
    for (int pass = 0; pass < 3; ++pass) {
        for (const Component& c : ink.components) {
            const bool spans = (static_cast<uint64_t>(c.box.height()) * 2 > page_height ||
                                static_cast<uint64_t>(c.box.width()) * 2 > page_width) &&
                               c.box.height() > 4 * typical;
            if ((spans || c.pixels < kLeastInkForHeight) && pass == 0) continue;
            if (spans && pass == 1) continue;
            heights.push_back({c.box.height(), c.pixels});
            total += c.pixels;
        }
        if (!heights.empty()) break;
    }
    if (heights.empty()) return 0;
    std::sort(heights.begin(), heights.end());
    uint64_t seen = 0;
    for (const auto& [h, pixels] : heights) {
        seen += pixels;
        if (seen * 2 >= total) return h;
    }
    return heights.back().first;
}

// Components whose rows overlap, as lines (component numbers), top to bottom.
std::vector<std::vector<uint32_t>> group_rows(const PageInk& ink, const std::vector<uint32_t>& kept)
{
    std::vector<uint32_t> order = kept;
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return ink.components[a].box.y0 < ink.components[b].box.y0;
    });
    std::vector<std::vector<uint32_t>> lines;
    int32_t bottom = 0;
    for (uint32_t i : order) {
        const Box& b = ink.components[i].box;
        if (lines.empty() || b.y0 >= bottom) {
            lines.push_back({});
            bottom = b.y1;
        }
        lines.back().push_back(i);
        bottom = std::max(bottom, b.y1);
    }
    return lines;
}

Box rows_box(const PageInk& ink, const std::vector<uint32_t>& parts)
{
    Box box;
    for (uint32_t i : parts) box.add(ink.components[i].box);
    return box;
}

// A line less than half as tall as the page's median line, close to a
// neighbour, is a row of detached marks (dots, accents) of that neighbour.
void join_thin_lines(const PageInk& ink, std::vector<std::vector<uint32_t>>* lines)
{
    const size_t n = lines->size();
    if (n < 2) return;
    std::vector<Box> boxes;
    std::vector<double> heights;
    for (const auto& l : *lines) {
        boxes.push_back(rows_box(ink, l));
        heights.push_back(boxes.back().height());
    }
    const double typical = median(heights);
    std::vector<bool> gone(n, false);
    // One pass, top to bottom; a line joined into its neighbour grows that
    // neighbour's box for the lines after it. Only the lines passed can be
    // gone, so the neighbour below is the next line and the one above the
    // last line kept.
    size_t last_kept = n;  // none yet
    for (size_t i = 0; i < n; ++i) {
        const Box& b = boxes[i];
        if (b.height() * 2 >= typical) {
            last_kept = i;
            continue;
        }
        const size_t above = last_kept == n ? i : last_kept;
        const size_t below = i + 1 < n ? i + 1 : i;
        double best_gap = typical / 2;
        size_t target = i;
        if (above != i && b.y0 - boxes[above].y1 < best_gap) best_gap = b.y0 - boxes[above].y1, target = above;
        if (below != i && boxes[below].y0 - b.y1 < best_gap) best_gap = boxes[below].y0 - b.y1, target = below;
        if (target == i) {
            last_kept = i;
            continue;
        }
        auto& into = (*lines)[target];
        into.insert(into.end(), (*lines)[i].begin(), (*lines)[i].end());
        boxes[target].add(b);
        gone[i] = true;
    }
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
        if (gone[i]) continue;
        if (kept != i) (*lines)[kept] = std::move((*lines)[i]);
        ++kept;
    }
    lines->resize(kept);
}

// A line far taller than the page's others (kMergedLines of the typical
// height or more) may be lines that pieces taller than a line joined: a
// picture's grain beside the text, cut by the local light, or a rule
// running down beside it. Without those pieces its components are grouped
// again; where they make two lines or more, those are the lines, and each
// tall piece joins the one line it overlaps or, spanning more or none, is
// left out as a graphic. A heading in larger type, or a line with a tall
// bracket, regroups into one line or none and stays as it was.
constexpr double kMergedLines = 1.8;
constexpr double kTallestCharacter = 2.2;  // typical component heights

void split_bridged_rows(const PageInk& ink, int32_t ink_height, std::vector<std::vector<uint32_t>>* rows,
                        uint32_t* graphics)
{
    if (rows->size() < 3) return;
    // The typical line's height, each line counted once for each of its
    // components: a picture's grain and specks make many short lines of a
    // piece or two, which must not make the text's lines look tall.
    std::vector<std::pair<int32_t, size_t>> heights;
    size_t pieces = 0;
    for (const auto& r : *rows) heights.push_back({rows_box(ink, r).height(), r.size()}), pieces += r.size();
    std::sort(heights.begin(), heights.end());
    double typical = 0;
    size_t seen = 0;
    for (const auto& [h, n] : heights)
        if ((seen += n) * 2 >= pieces) {
            typical = h;
            break;
        }
    // A piece that joins lines is taller than a line, and taller than any
    // character: a bracket stands under twice the typical component.
    const double most_text = std::max(typical, kTallestCharacter * ink_height);
    std::vector<std::vector<uint32_t>> out;
    for (auto& row : *rows) {
        if (rows_box(ink, row).height() < kMergedLines * typical) {
            out.push_back(std::move(row));
            continue;
        }
        std::vector<uint32_t> usual, tall;
        for (uint32_t i : row) (ink.components[i].box.height() > most_text ? tall : usual).push_back(i);
        std::vector<std::vector<uint32_t>> parts = group_rows(ink, usual);
        if (parts.size() < 2) {
            out.push_back(std::move(row));
            continue;
        }
        std::vector<Box> boxes;
        for (const auto& p : parts) boxes.push_back(rows_box(ink, p));
        for (uint32_t t : tall) {
            const Box& b = ink.components[t].box;
            size_t over = 0, at = 0;
            for (size_t l = 0; l < boxes.size(); ++l)
                if (boxes[l].y0 < b.y1 && b.y0 < boxes[l].y1) ++over, at = l;
            if (over == 1) parts[at].push_back(t);
            else ++*graphics;
        }
        for (auto& p : parts) out.push_back(std::move(p));
    }
    *rows = std::move(out);
}

// A line of nothing but a few small marks scattered across the page (toner
// specks between a copy's lines, dust) is no text: each mark under 0.4 of
// the typical height and width, and fewer than one for every four typical
// heights of the line's width. A rule of dashes or a dotted leader has its
// marks close together and stays.
bool is_scattered_specks(const PageInk& ink, const std::vector<uint32_t>& parts, int32_t ink_height)
{
    if (parts.empty() || ink_height <= 0) return false;
    Box line;
    for (uint32_t i : parts) {
        const Box& b = ink.components[i].box;
        if (b.height() * 5 > ink_height * 2 || b.width() * 5 > ink_height * 2) return false;
        line.add(b);
    }
    return static_cast<int64_t>(parts.size()) * 4 * ink_height < line.width() || parts.size() == 1;
}

void drop_scattered_specks(const PageInk& ink, int32_t ink_height, std::vector<std::vector<uint32_t>>* rows,
                           uint32_t* specks)
{
    size_t kept = 0;
    for (size_t i = 0; i < rows->size(); ++i) {
        if (is_scattered_specks(ink, (*rows)[i], ink_height)) {
            *specks += static_cast<uint32_t>((*rows)[i].size());
            continue;
        }
        if (kept != i) (*rows)[kept] = std::move((*rows)[i]);
        ++kept;
    }
    rows->resize(kept);
}

// Components of one line whose columns overlap, left to right.
std::vector<Group> group_columns(const PageInk& ink, std::vector<uint32_t> parts)
{
    std::sort(parts.begin(), parts.end(), [&](uint32_t a, uint32_t b) {
        return ink.components[a].box.x0 < ink.components[b].box.x0;
    });
    std::vector<Group> groups;
    for (uint32_t i : parts) {
        const Box& b = ink.components[i].box;
        if (groups.empty() || b.x0 >= groups.back().box.x1) groups.push_back({});
        groups.back().box.add(b);
        groups.back().parts.push_back(i);
    }
    return groups;
}

std::vector<double> centre_distances(const std::vector<Group>& groups)
{
    std::vector<double> d;
    for (size_t i = 1; i < groups.size(); ++i)
        d.push_back(centre(groups[i].box) - centre(groups[i - 1].box));
    return d;
}

// The advance: the most common centre distance (the one with the most
// others within a tenth of it), so that blanks, touching pairs and a few
// odd glyphs do not pull it; the mean of that cluster, since a pitch that
// falls between whole pixels makes neighbours stand a pixel nearer or
// farther, and rounded to either it miscounts a wide gap's blanks.
double advance_of(std::vector<double> distances)
{
    if (distances.empty()) return 0;
    std::sort(distances.begin(), distances.end());
    size_t best_lo = 0, best_hi = 0;
    size_t lo = 0, hi = 0;
    for (size_t i = 0; i < distances.size(); ++i) {
        const double d = distances[i];
        while (distances[lo] < 0.9 * d) ++lo;
        if (hi < i) hi = i;
        while (hi + 1 < distances.size() && distances[hi + 1] <= 1.1 * d) ++hi;
        if (hi - lo > best_hi - best_lo) best_lo = lo, best_hi = hi;
    }
    double sum = 0;
    for (size_t i = best_lo; i <= best_hi; ++i) sum += distances[i];
    return sum / static_cast<double>(best_hi - best_lo + 1);
}

// Parts side by side that together fit well inside one advance belong to one
// character (the strokes of a double quote): two characters span at least
// an advance less the room around them.
// The groups are compacted in place: erasing each joined one would cost a
// long line of such pairs the square of its length.
void join_narrow_parts(std::vector<Group>* groups, double advance)
{
    if (groups->empty()) return;
    size_t kept = 0;  // the last group kept, the left side of the next join
    for (size_t i = 1; i < groups->size(); ++i) {
        Group& left = (*groups)[kept];
        Group& right = (*groups)[i];
        Box both = left.box;
        both.add(right.box);
        if (both.width() <= 0.8 * advance && right.box.x0 - left.box.x1 < 0.35 * advance) {
            left.box = both;
            left.parts.insert(left.parts.end(), right.parts.begin(), right.parts.end());
        } else if (++kept != i) {
            (*groups)[kept] = std::move(right);
        }
    }
    groups->resize(kept + 1);
}

// The ink of the group's components per column of its box.
std::vector<uint32_t> column_ink(const PageInk& ink, const Group& g)
{
    std::vector<uint32_t> counts(static_cast<size_t>(g.box.width()), 0);
    for (uint32_t part : g.parts) {
        const Component& c = ink.components[part];
        for (uint32_t k = 0; k < c.run_count; ++k) {
            const InkRun& r = ink.runs[ink.component_runs[c.first_run + k]];
            for (int32_t x = r.x0; x < r.x1; ++x) ++counts[static_cast<size_t>(x - g.box.x0)];
        }
    }
    return counts;
}

// The box of the parts' ink within columns x0 to x1 - 1 of the rows of `rows`.
Box clipped_box(const PageInk& ink, const std::vector<uint32_t>& parts, const Box& rows, int32_t x0, int32_t x1)
{
    Box box;
    const Box within{x0, rows.y0, x1, rows.y1};
    for (uint32_t part : parts) {
        for_runs_in(ink, ink.components[part], within, [&](const InkRun& r) {
            box.add({std::max(r.x0, x0), r.y, std::min(r.x1, x1), r.y + 1});
        });
    }
    return box;
}

// Cuts a group wider than 1.5 advances into round(width / advance) pieces;
// each cut lies within a quarter advance of its even place, in the column
// of least ink, a pixel of ink weighing two columns of distance: the gap
// between a bold "m"'s own stems holds a pixel less ink than the serifs
// that join it to its neighbour, but lies columns off the pitch.
void split_wide(const PageInk& ink, std::vector<Group>* groups, double advance)
{
    if (advance <= 0) return;
    std::vector<Group> out;
    for (Group& g : *groups) {
        const int32_t w = g.box.width();
        if (w <= 1.5 * advance) {
            out.push_back(std::move(g));
            continue;
        }
        const int32_t pieces = std::max<int32_t>(2, static_cast<int32_t>(std::lround(w / advance)));
        const std::vector<uint32_t> counts = column_ink(ink, g);
        const int32_t reach = std::max<int32_t>(1, static_cast<int32_t>(advance / 4));
        std::vector<int32_t> cuts{g.box.x0};
        for (int32_t k = 1; k < pieces; ++k) {
            const int32_t even = static_cast<int32_t>(std::lround(k * static_cast<double>(w) / pieces));
            int32_t best = even;
            for (int32_t x = std::max(even - reach, cuts.back() - g.box.x0 + 1);
                 x <= std::min(even + reach, w - 1); ++x) {
                const auto cost = [&](int32_t c) {
                    return 2 * static_cast<int64_t>(counts[static_cast<size_t>(c)]) + std::abs(c - even);
                };
                if (cost(x) < cost(best) || (cost(x) == cost(best) && std::abs(x - even) < std::abs(best - even)))
                    best = x;
            }
            cuts.push_back(g.box.x0 + std::clamp(best, cuts.back() - g.box.x0 + 1, w - 1));
        }
        cuts.push_back(g.box.x1);
        // Each part goes to the pieces its columns reach, found among the
        // cuts, so that a group of many parts cut into many pieces costs
        // their sum rather than their product.
        const size_t count = cuts.size() - 1;
        std::vector<Group> cut(count);
        for (uint32_t part : g.parts) {
            const Box& b = ink.components[part].box;
            size_t k = static_cast<size_t>(std::upper_bound(cuts.begin(), cuts.end(), b.x0) - cuts.begin()) - 1;
            for (; k < count && cuts[k] < b.x1; ++k) cut[k].parts.push_back(part);
        }
        for (size_t k = 0; k < count; ++k) {
            Group& piece = cut[k];
            piece.box = clipped_box(ink, piece.parts, g.box, cuts[k], cuts[k + 1]);
            if (piece.box.empty()) continue;
            piece.split = true;
            out.push_back(std::move(piece));
        }
    }
    *groups = std::move(out);
}

// The line's baseline, as far as the layout can tell: the most common
// bottom row of its characters, or a row a little under it (up to 15 % of
// the line's height) that a good share of them also stand on (with the row
// under it, where round letters end), since marks
// that sit above the baseline (the filler "<" of travel documents, dashes)
// can outnumber the letters. Descenders reach further down and are few.
// The reading refines it from the characters it recognises.
int32_t baseline_of(const std::vector<Group>& groups, double slope)
{
    Box line;
    for (const Group& g : groups) line.add(g.box);
    const auto level_bottom = [&](const Group& g) {
        return static_cast<int32_t>(std::lround(g.box.y1 - 1 - slope * (centre(g.box) - line.x0)));
    };
    // Bottoms as they would lie on a level line, at the left edge.
    std::map<int32_t, int32_t> bottoms;
    for (const Group& g : groups) ++bottoms[level_bottom(g)];
    int32_t mode = bottoms.begin()->first, most = 0;
    for (const auto& [row, count] : bottoms)
        if (count > most) mode = row, most = count;
    // A row under the mode counts with the row under it, where round
    // letters end. Only characters standing a quarter of the line's height
    // or more count there: a run of underscores (a signature's line) ends
    // a few rows under the baseline, and cut at the advance it makes a
    // dozen flat bottoms on one row.
    std::map<int32_t, int32_t> standing;
    for (const Group& g : groups)
        if (g.box.height() * 4 >= line.height()) ++standing[level_bottom(g)];
    const int32_t reach = std::max<int32_t>(1, line.height() * 15 / 100);
    const auto count_at = [&](int32_t row) {
        const auto it = standing.find(row);
        return it == standing.end() ? 0 : it->second;
    };
    int32_t baseline = mode, best_support = 0, best_own = 0;
    for (int32_t row = mode + 1; row <= mode + reach; ++row) {
        const int32_t own = count_at(row);
        const int32_t support = own + count_at(row + 1);
        if (own == 0 || support * 10 < most * 3) continue;
        if (support > best_support || (support == best_support && own > best_own))
            baseline = row, best_support = support, best_own = own;
    }
    // Where the characters of nearly full height mostly end a little
    // lower still, that is the baseline: short marks that stand above it
    // (a run of filler, flatter in some cuts than in others) can outnumber
    // the letters by more than the rows under the mode allow for.
    std::vector<int32_t> heights;
    for (const Group& g : groups) heights.push_back(g.box.height());
    std::sort(heights.begin(), heights.end());
    const int32_t tall = heights[heights.size() * 9 / 10] * 4 / 5;
    std::map<int32_t, int32_t> tall_bottoms;
    for (const Group& g : groups)
        if (g.box.height() >= tall) ++tall_bottoms[level_bottom(g)];
    int32_t tall_mode = baseline, tall_most = 0;
    for (const auto& [row, count] : tall_bottoms)
        if (count > tall_most) tall_mode = row, tall_most = count;
    // Only where more of them end there (with the row under it) than about
    // the baseline found, a row either way: a line of small letters with
    // many descenders has its tall letters' bottoms at the baseline split
    // over two rows, and the descenders' all on one.
    const auto tall_in = [&](int32_t from, int32_t to) {
        int32_t n = 0;
        for (int32_t r = from; r <= to; ++r) {
            const auto it = tall_bottoms.find(r);
            if (it != tall_bottoms.end()) n += it->second;
        }
        return n;
    };
    if (tall_most >= 3 && tall_mode > baseline && tall_mode <= mode + line.height() * 35 / 100 &&
        tall_in(tall_mode, tall_mode + 1) > tall_in(baseline - 1, std::min(baseline + 1, tall_mode - 1)))
        baseline = tall_mode;
    return baseline;
}

// Blanks in front of the first character of a line: lines of one pitch
// share a column grid whose first column is the leftmost first character
// among them, so that the columns of a listing stay aligned.
// The lines in order of their advance share a window of advances within 5 %
// of each one's, which only moves up: the leftmost first character in the
// window is kept at its front, so a page of many lines costs its lines, not
// their square.
void indent_lines(PageLayout* layout)
{
    std::vector<PageLine>& lines = layout->lines;
    std::vector<size_t> order;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].char_count != 0) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return lines[a].advance < lines[b].advance; });
    const auto first_centre = [&](size_t k) { return centre(layout->chars[lines[order[k]].first_char].box); };
    std::deque<size_t> leftmost;  // window positions, their centres rising from the front
    size_t low = 0, high = 0;     // the window: positions low to high - 1
    for (size_t k = 0; k < order.size(); ++k) {
        const PageLine& line = lines[order[k]];
        const double advance = line.advance;
        if (!(advance > 0)) continue;
        for (; high < order.size() && lines[order[high]].advance - advance <= 0.05 * advance; ++high) {
            while (!leftmost.empty() && first_centre(leftmost.back()) >= first_centre(high)) leftmost.pop_back();
            leftmost.push_back(high);
        }
        while (advance - lines[order[low]].advance > 0.05 * advance) ++low;
        while (leftmost.front() < low) leftmost.pop_front();
        const double steps = (first_centre(k) - first_centre(leftmost.front())) / advance;
        layout->chars[line.first_char].spaces_before = static_cast<int32_t>(std::lround(steps));
    }
}

// Lines tilted further than this (a little over a degree) run into each
// other on a page of usual line spacing before their slope matters.
constexpr double kMostSlope = 0.02;

// The slope of a line's baseline: of the slopes up to kMostSlope either
// way, in steps that move the line's far end by half a pixel, the one at
// which the most characters end on one row once the line is levelled, when
// that is half as many again as end on one row of the level line. Raised marks and descenders then make rows of their own and
// do not tilt the line, as they would a fit through every bottom.
double slope_of(const std::vector<Group>& groups)
{
    if (groups.size() < 4) return 0;
    Box line;
    for (const Group& g : groups) line.add(g.box);
    const double width = std::max(1, line.width());
    std::vector<double> x;
    for (const Group& g : groups) x.push_back(centre(g.box) - line.x0);
    // Levelled bottoms stay within the line's rows widened by the largest
    // tilt: one counter a row, cleared after each slope.
    const int32_t reach = static_cast<int32_t>(kMostSlope * width) + 2;
    const int32_t low = line.y0 - reach;
    const size_t bins = static_cast<size_t>(line.height() + 2 * reach + 1);
    // Four counters a row, each character counted in the one of its place
    // modulo 4, and summed afterwards: on a level line most characters end
    // on one row, and a single counter would make each count wait for the
    // one before.
    std::vector<int32_t> counts(4 * bins, 0);
    std::vector<size_t> touched(groups.size());  // each character's counters
    std::vector<double> bottom(groups.size());
    for (size_t i = 0; i < groups.size(); ++i) bottom[i] = groups[i].box.y1 - 1;
    // Slopes stay within kMostSlope, so when the rows and columns are well
    // short of 2^31 so is every levelled bottom, and rounding needs no test
    // for the library's range.
    bool small = true;
    for (size_t i = 0; i < groups.size(); ++i)
        small = small && std::abs(bottom[i]) + 2 * kMostSlope * std::abs(x[i]) < 0x1p30;
    // The loops read only locals: stores through touched could otherwise
    // be taken to change the sizes they test.
    const auto peak = [&, n = groups.size(), last = static_cast<int32_t>(bins) - 1](double slope) {
        const double* const bottoms = bottom.data();
        const double* const columns = x.data();
        size_t* const at = touched.data();
        int32_t* const count = counts.data();
        if (small) {
            for (size_t i = 0; i < n; ++i) {
                const double v = bottoms[i] - slope * columns[i];
                const int32_t t = static_cast<int32_t>(v);
                const double fraction = v - t;
                const int32_t row = t + (fraction >= 0.5) - (fraction <= -0.5);
                at[i] = static_cast<size_t>(std::clamp<int32_t>(row - low, 0, last)) * 4;
            }
        } else {
            for (size_t i = 0; i < n; ++i) {
                const int32_t row = static_cast<int32_t>(round_half_away(bottoms[i] - slope * columns[i]));
                at[i] = static_cast<size_t>(std::clamp<int32_t>(row - low, 0, last)) * 4;
            }
        }
        for (size_t i = 0; i < n; ++i) ++count[at[i] + i % 4];
        int32_t most = 0;
        for (size_t i = 0; i < n; ++i) {
            const int32_t* c = count + at[i];
            most = std::max(most, c[0] + c[1] + c[2] + c[3]);
        }
        for (size_t i = 0; i < n; ++i) {
            int32_t* c = count + at[i];
            c[0] = c[1] = c[2] = c[3] = 0;
        }
        return most;
    };
    // Coarse steps first (two pixels at the far end), then half pixels
    // around the best of them.
    const int32_t level = peak(0);
    double best = 0;
    int32_t best_peak = level;
    // At most 200 coarse and 8 fine steps, however wide the line: past
    // 20,000 pixels, finer than any page needs, steps widen.
    const double coarse = std::max(2 / width, kMostSlope / 200), fine = std::max(0.5 / width, coarse / 4);
    for (double slope = coarse; slope <= kMostSlope; slope += coarse) {
        for (double sign : {1.0, -1.0}) {
            const int32_t p = peak(sign * slope);
            if (p > best_peak) best = sign * slope, best_peak = p;
        }
    }
    const double around = best;
    for (double d = -coarse + fine; d < coarse; d += fine) {
        const double slope = around + d;
        if (std::abs(slope) > kMostSlope || d == 0) continue;
        const int32_t p = peak(slope);
        if (p > best_peak) best = slope, best_peak = p;
    }
    // A level line whose marks and letters keep to different ends (a row
    // of filler after a name) can line up a few more characters when
    // tilted; a skewed line lines up far more.
    return best_peak * 2 >= level * 3 ? best : 0;
}

}  // namespace

int32_t baseline_under(const PageLine& line, int32_t baseline, double x)
{
    return static_cast<int32_t>(std::lround(baseline + line.slope * (x - line.box.x0)));
}

bool is_speck(const Component& c, int32_t ink_height)
{
    return c.pixels <= 2 || std::max(c.box.width(), c.box.height()) * 12 <= ink_height ||
           static_cast<int64_t>(c.pixels) * 100 <= static_cast<int64_t>(ink_height) * ink_height;
}

bool is_graphic(const Component& c, int32_t ink_height)
{
    return c.box.height() > 4 * ink_height;
}

// A mark within another component's box (the dot of a zero inside its
// ring) is weighed as a speck against that component's height, not the
// page's: on a card whose zone's larger print is most of the ink, the dot
// of a field's small zero went as a speck and the zero read as an "O".
// The marks so kept join `kept` (in component order); `marks` keeps those
// still specks.
void keep_enclosed_marks(const PageInk& ink, std::vector<uint32_t>* marks, std::vector<uint32_t>* kept)
{
    if (marks->empty() || kept->empty()) return;
    std::vector<uint32_t> by_left = *kept;
    std::sort(by_left.begin(), by_left.end(),
              [&](uint32_t a, uint32_t b) { return ink.components[a].box.x0 < ink.components[b].box.x0; });
    int32_t widest = 0;
    for (uint32_t k : by_left) widest = std::max(widest, ink.components[k].box.width());
    std::vector<uint32_t> specks;
    const size_t before = kept->size();
    for (uint32_t m : *marks) {
        const Box& b = ink.components[m].box;
        // The boxes that can hold it begin at most `widest` columns left of it.
        auto it = std::lower_bound(by_left.begin(), by_left.end(), b.x0 - widest,
                                   [&](uint32_t k, int32_t x) { return ink.components[k].box.x0 < x; });
        bool inside = false;
        for (; it != by_left.end() && ink.components[*it].box.x0 <= b.x0 && !inside; ++it) {
            const Box& e = ink.components[*it].box;
            inside = e.x1 >= b.x1 && e.y0 <= b.y0 && e.y1 >= b.y1 && !is_speck(ink.components[m], e.height());
        }
        if (inside) kept->push_back(m);
        else specks.push_back(m);
    }
    if (kept->size() != before) std::sort(kept->begin(), kept->end());
    *marks = std::move(specks);
}

void layout_page(const Bitmap& page, PageLayout* layout, const PageInk* found)
{
    if (found == &layout->ink) {
        // The layout's own, given it to keep.
    } else if (found != nullptr) {
        layout->ink.runs = found->runs;
        layout->ink.components = found->components;
        layout->ink.component_runs = found->component_runs;
    } else {
        find_components(page, &layout->ink);
    }
    layout->parts.clear();
    layout->chars.clear();
    layout->lines.clear();
    layout->specks = 0;
    layout->speck_components.clear();
    layout->graphics = 0;
    const PageInk& ink = layout->ink;
    layout->ink_height = weighted_median_height(ink, page.width, page.height);

    std::vector<uint32_t> kept, enclosed;
    for (uint32_t i = 0; i < ink.components.size(); ++i) {
        if (is_speck(ink.components[i], layout->ink_height)) {
            if (ink.components[i].pixels > 2) {
                enclosed.push_back(i);
            } else {
                ++layout->specks;
                layout->speck_components.push_back(i);
            }
        } else if (is_graphic(ink.components[i], layout->ink_height)) {
            ++layout->graphics;
        } else {
            kept.push_back(i);
        }
    }
    keep_enclosed_marks(ink, &enclosed, &kept);
    layout->specks += static_cast<uint32_t>(enclosed.size());
    layout->speck_components.insert(layout->speck_components.end(), enclosed.begin(), enclosed.end());
    std::vector<std::vector<uint32_t>> rows = group_rows(ink, kept);
    join_thin_lines(ink, &rows);
    split_bridged_rows(ink, layout->ink_height, &rows, &layout->graphics);
    drop_scattered_specks(ink, layout->ink_height, &rows, &layout->specks);
    std::sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
        return rows_box(ink, a).y0 < rows_box(ink, b).y0;
    });

    std::vector<std::vector<Group>> lines;
    std::vector<double> all_distances;
    for (const auto& r : rows) {
        lines.push_back(group_columns(ink, r));
        const std::vector<double> d = centre_distances(lines.back());
        all_distances.insert(all_distances.end(), d.begin(), d.end());
    }
    // The page's advance serves lines too short to show their own.
    const double page_advance = advance_of(all_distances);

    for (std::vector<Group>& groups : lines) {
        if (groups.empty()) continue;
        std::vector<double> d = centre_distances(groups);
        double advance = d.size() >= 4 ? advance_of(d) : page_advance;
        if (advance <= 0) advance = rows_box(ink, groups.front().parts).height();
        join_narrow_parts(&groups, advance);
        split_wide(ink, &groups, advance);
        d = centre_distances(groups);
        if (d.size() >= 4) advance = advance_of(d);

        PageLine line;
        line.advance = advance;
        line.slope = slope_of(groups);
        line.baseline = baseline_of(groups, line.slope);
        line.first_char = static_cast<uint32_t>(layout->chars.size());
        for (size_t i = 0; i < groups.size(); ++i) {
            PageChar c;
            c.box = groups[i].box;
            c.first_part = static_cast<uint32_t>(layout->parts.size());
            c.part_count = static_cast<uint32_t>(groups[i].parts.size());
            c.split = groups[i].split;
            layout->parts.insert(layout->parts.end(), groups[i].parts.begin(), groups[i].parts.end());
            if (i > 0) {
                const double steps = (centre(groups[i].box) - centre(groups[i - 1].box)) / advance;
                c.spaces_before = std::max<int32_t>(0, static_cast<int32_t>(std::lround(steps)) - 1);
            }
            line.box.add(c.box);
            layout->chars.push_back(c);
        }
        line.char_count = static_cast<uint32_t>(groups.size());
        layout->lines.push_back(line);
    }
    indent_lines(layout);
}

namespace {

// Columns x0 to x1 - 1 of a row set as ink, a byte at a time between the
// partial bytes at its ends.
void fill_run(uint8_t* row, int32_t x0, int32_t x1)
{
    const int32_t first = x0 >> 3, last = (x1 - 1) >> 3;
    const uint8_t head = static_cast<uint8_t>(0xFF >> (x0 & 7));
    const uint8_t tail = static_cast<uint8_t>(0xFF << (7 - ((x1 - 1) & 7)));
    if (first == last) {
        row[first] |= head & tail;
        return;
    }
    row[first] |= head;
    std::memset(row + first + 1, 0xFF, static_cast<size_t>(last - first - 1));
    row[last] |= tail;
}

}  // namespace

Bitmap character_ink(const PageLayout& layout, const PageChar& c)
{
    Bitmap out;
    character_ink_into(layout, c, &out);
    return out;
}

void character_ink_into(const PageLayout& layout, const PageChar& c, Bitmap* out)
{
    out->width = static_cast<uint32_t>(std::max(0, c.box.width()));
    out->height = static_cast<uint32_t>(std::max(0, c.box.height()));
    out->stride = (out->width + 7) / 8;
    out->bits.assign(size_t{out->stride} * out->height, 0);
    const PageInk& ink = layout.ink;
    for (uint32_t p = 0; p < c.part_count; ++p) {
        for_runs_in(ink, ink.components[layout.parts[c.first_part + p]], c.box, [&](const InkRun& r) {
            const int32_t a = std::max(r.x0, c.box.x0);
            const int32_t b = std::min(r.x1, c.box.x1);
            if (a < b) fill_run(out->row(static_cast<uint32_t>(r.y - c.box.y0)), a - c.box.x0, b - c.box.x0);
        });
    }
}
