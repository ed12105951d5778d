// The page's skew from the bottoms of its text components.
#include "tools/ocrpage/skew.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/ocrpage/layout.h"

namespace {

constexpr double kDegree = M_PI / 180.0;
constexpr double kCoarseStep = 0.1;  // degrees
constexpr double kFineStep = 0.01;
// Refits until the angle moves less than kSettled degrees, at most
// kMostRefits times. The sharpest pile-up alone is within about 0.06
// degrees on the pages tried; a fit further from it than kFarthestFit has
// mixed rows of different marks (a run of filler beside a run of letters),
// and is not trusted.
constexpr int kMostRefits = 4;
constexpr double kSettled = 0.002;
constexpr double kFarthestFit = 0.05;
// Fewer bottoms than this, or a pile-up weaker than this, is no text.
constexpr uint32_t kFewestBottoms = 6;
constexpr double kWeakest = 2.0;
// The median height of the components of at least kLeastInkForHeight
// pixels, each weighted by its ink; 0 when there are none.
int32_t typical_height(const PageInk& ink)
{
    std::vector<std::pair<int32_t, uint32_t>> heights;
    uint64_t total = 0;
    for (const Component& c : ink.components) {
        if (c.pixels < kLeastInkForHeight) continue;
        heights.push_back({c.box.height(), c.pixels});
        total += c.pixels;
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

// Bottom edges of the text components, about the page centre, each with
// its height class. Marks that stand above the baseline (the filler "<" of
// travel documents, dashes) make rows of their own parallel to the
// baselines; a line of letters then a run of filler would pile up best
// tilted so that the two rows meet. Bottoms pile up only with bottoms of
// components of about their height, so the rows of different marks never
// meet, and each is level at the lines' angle.
struct Bottoms {
    std::vector<double> x;
    std::vector<double> y;
    std::vector<uint32_t> height_class;
    uint32_t classes = 0;
    double reach = 0;  // no bottom lies further from the centre
};

// Heights in classes a fifth apart, from a third of the typical height
// (the least a text component has) up.
constexpr double kClassRatio = 1.2;

// The row under a component's bottom edge, passing over specks of noise
// stuck to it: a bottom row that holds less than a third of the ink of the
// row above it, or a single pixel, is noise (half the characters of a page
// with 4 % salt and pepper have some under them), unless that walk would
// climb more than a quarter of the typical height.
int32_t bottom_of(const PageInk& ink, const Component& c, int32_t height)
{
    const uint32_t* const first = ink.component_runs.data() + c.first_run;
    const uint32_t* at = first + c.run_count;
    // The ink of the row that ends at `at` (runs before it), moving `at`
    // to that row's first run.
    const auto row_ink = [&](int32_t* row) {
        *row = ink.runs[at[-1]].y;
        int32_t sum = 0;
        for (; at != first && ink.runs[at[-1]].y == *row; --at) sum += ink.runs[at[-1]].x1 - ink.runs[at[-1]].x0;
        return sum;
    };
    int32_t row = 0;
    int32_t below = row_ink(&row);
    const int32_t lowest = row;
    while (at != first && lowest - row < height / 4) {
        int32_t above_row = 0;
        const int32_t above = row_ink(&above_row);
        if (below >= 2 && below * 3 >= above) break;
        below = above, row = above_row;
    }
    if (below < 2 || lowest - row >= height / 4) return c.box.y1;
    return row + 1;
}

Bottoms text_bottoms(const Bitmap& page, const PageInk& ink, int32_t height)
{
    Bottoms b;
    const double cx = page.width / 2.0, cy = page.height / 2.0;
    const double least = height / 3.0;
    const double per_class = 1 / std::log(kClassRatio);
    for (const Component& c : ink.components) {
        if (is_speck(c, height) || is_graphic(c, height) || c.box.height() < least) continue;
        b.x.push_back((c.box.x0 + c.box.x1) / 2.0 - cx);
        b.y.push_back(bottom_of(ink, c, height) - cy);
        const uint32_t k = static_cast<uint32_t>(std::log(c.box.height() / least) * per_class);
        b.height_class.push_back(k);
        b.classes = std::max(b.classes, k + 1);
    }
    b.reach = std::hypot(cx, cy) + 2;
    return b;
}

// Row counts of the bottoms projected across trial angles: a bottom's row
// is its distance along the lines' normal, p = x sin + y cos, which is the
// same for every point of a line that rises to the right at that angle.
// A few angles are counted at once, each into its own counts: the bottoms
// of a line fall into one row at its angle, and one angle alone would wait
// on each count before the next adds to it.
class Projection {
public:
    static constexpr size_t kLanes = 4;

    explicit Projection(const Bottoms& b)
        : b_(b), offset_(b.reach + 1), first_row_(first_row(b, offset_)),
          rows_(static_cast<uint32_t>(offset_ + farthest(b)) + 3 - first_row_), base_(b.x.size()),
          bin_(kLanes * b.x.size()), share_(kLanes * b.x.size())
    {
        // Only the height classes that hold a bottom get rows, in their
        // order: a class's counts never meet another's.
        std::vector<uint32_t> rank(b.classes, 0);
        for (uint32_t k : b.height_class) rank[k] = 1;
        uint32_t used = 0;
        for (uint32_t& r : rank) r = r != 0 ? used++ : 0;
        lane_rows_ = size_t{rows_} * used;
        counts_.assign(kLanes * lane_rows_, 0);
        for (size_t i = 0; i < base_.size(); ++i) base_[i] = rank[b.height_class[i]] * rows_ - first_row_;
    }

    // The sum of the squared row counts at each of `n` (at most kLanes)
    // angles, into sums[0..n), found as the counts grow (a bottom of weight
    // w adds 2 w count + w^2). Each bottom is shared between the two rows it
    // falls between, by its nearness to each: the sum then changes smoothly
    // with the angle, and its most lies closer to the lines' angle than a
    // pixel at a line's end, where whole counts would leave a page of a few
    // short lines a plateau.
    void sharpness(const double* degrees, size_t n_angles, double* sums)
    {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
        // Chosen here, not by the loader: a function the loader resolves
        // costs every start of the program, reading or not.
        if (__builtin_cpu_supports("avx2")) return sharpness_avx2(degrees, n_angles, sums);
#endif
        sharpness_here(degrees, n_angles, sums);
    }

private:
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
    // Built for AVX2 too, without fused multiply-add: the same sums.
    __attribute__((target("avx2"))) void sharpness_avx2(const double* degrees, size_t n_angles, double* sums)
    {
        sharpness_here(degrees, n_angles, sums);
    }
#endif

    [[gnu::always_inline]] inline void sharpness_here(const double* degrees, size_t n_angles, double* sums)
    {
        const size_t n = b_.x.size();
        const double* const x = b_.x.data();
        const double* const y = b_.y.data();
        const uint32_t* const base = base_.data();
        for (size_t lane = 0; lane < n_angles; ++lane) {
            const double s = std::sin(degrees[lane] * kDegree), c = std::cos(degrees[lane] * kDegree);
            uint32_t* const bin = bin_.data() + lane * n;
            float* const share = share_.data() + lane * n;
            uint32_t low = UINT32_MAX, high = 0;
            for (size_t i = 0; i < n; ++i) {
                // p lies within reach of offset_ and is never negative: the
                // signed conversion, which the vector units have, cuts it
                // the same.
                const double p = x[i] * s + y[i] * c + offset_;
                const int32_t row = static_cast<int32_t>(p);
                bin[i] = base[i] + static_cast<uint32_t>(row) + static_cast<uint32_t>(lane * lane_rows_);
                share[i] = static_cast<float>(p - row);
                low = std::min(low, bin[i]), high = std::max(high, bin[i]);
            }
            low_[lane] = low, high_[lane] = high;
        }
        if (n_angles == kLanes) {
            add_up<kLanes>(sums);
        } else {
            for (size_t lane = 0; lane < n_angles; ++lane) add_up<1>(sums + lane, lane);
        }
    }

    // The counts of kCount lanes from `first`, bottom after bottom, each
    // lane's sum in its own order; the counts cleared after.
    template <size_t kCount>
    [[gnu::always_inline]] inline void add_up(double* sums, size_t first = 0)
    {
        const size_t n = b_.x.size();
        float* const count = counts_.data();
        const uint32_t* bin[kCount];
        const float* share[kCount];
        double sum[kCount];
        for (size_t lane = 0; lane < kCount; ++lane) {
            bin[lane] = bin_.data() + (first + lane) * n;
            share[lane] = share_.data() + (first + lane) * n;
            sum[lane] = 0;
        }
        for (size_t i = 0; i < n; ++i) {
            for (size_t lane = 0; lane < kCount; ++lane) {
                const float upper = 1 - share[lane][i], lower = share[lane][i];
                float* const at = count + bin[lane][i];
                sum[lane] += (2 * at[0] + upper) * upper + (2 * at[1] + lower) * lower;
                at[0] += upper;
                at[1] += lower;
            }
        }
        for (size_t lane = 0; lane < kCount; ++lane) {
            clear(first + lane);
            sums[lane] = sum[lane];
        }
    }

    // A lane's counts back to zero: the rows its bottoms reached, in one
    // sweep where they span at most sixteen rows a bottom (a few
    // kilobytes), else one by one.
    [[gnu::always_inline]] inline void clear(size_t lane)
    {
        const size_t n = b_.x.size();
        float* const count = counts_.data();
        const uint32_t* const bin = bin_.data() + lane * n;
        if (n == 0) return;
        if (high_[lane] - low_[lane] < 16 * n) {
            std::fill(count + low_[lane], count + high_[lane] + 2, 0.0f);
        } else {
            for (size_t i = 0; i < n; ++i) count[bin[i]] = count[bin[i] + 1] = 0;
        }
    }

    // The farthest any bottom lies from offset_ across the lines at any
    // trial angle (|sin| up to that of kMostSkewDegrees, |cos| up to 1),
    // with a pixel to spare: the counts hold only the rows within it, a row
    // either side free, as over the whole turned page.
    static double farthest(const Bottoms& b)
    {
        const double s = std::sin(kMostSkewDegrees * kDegree);
        double far = 0;
        for (size_t i = 0; i < b.x.size(); ++i) far = std::max(far, std::abs(b.x[i]) * s + std::abs(b.y[i]));
        return std::min(far + 1, b.reach);
    }
    static uint32_t first_row(const Bottoms& b, double offset)
    {
        return static_cast<uint32_t>(offset - farthest(b)) - 1;
    }

    const Bottoms& b_;
    double offset_;
    uint32_t first_row_;            // the row counted first
    uint32_t rows_;
    size_t lane_rows_ = 0;          // one lane's counts: rows_ a class used
    std::vector<float> counts_;     // kLanes of lane_rows_, each from first_row_
    std::vector<uint32_t> base_;    // each bottom's class's first row
    std::vector<uint32_t> bin_;     // a lane's row above each bottom
    std::vector<float> share_;      // its share of the row below
    uint32_t low_[kLanes] = {}, high_[kLanes] = {};  // the rows each lane's bottoms reach above
};

// The sharpness at every angle of `degrees`, kLanes at a time.
std::vector<double> sharpness_at(Projection* projection, const std::vector<double>& degrees)
{
    std::vector<double> sums(degrees.size(), 0);
    for (size_t k = 0; k < degrees.size(); k += Projection::kLanes)
        projection->sharpness(degrees.data() + k, std::min(Projection::kLanes, degrees.size() - k), sums.data() + k);
    return sums;
}

struct Fit {
    double degrees = 0;
    uint32_t on_baselines = 0;
    uint32_t baselines = 0;
};

// The angle refined from `degrees` by least squares: the bottoms within a
// pixel and a half of a row where at least four pile up make a baseline
// each; one slope through all of them, each baseline its own offset, read
// in the frame turned by `degrees`. Bottoms that miss the first fit by more
// than a pixel (round letters, noise on a stroke) are left out of the
// second.
Fit refine(const Bottoms& b, double degrees)
{
    const double s = std::sin(degrees * kDegree), c = std::cos(degrees * kDegree);
    const size_t n = b.x.size();
    const double offset = b.reach + 1;
    std::vector<double> p(n), q(n);
    // The counts run over the rows the bottoms fall in, a free row either
    // side: a class's first and last rows then never hold a bottom, as
    // over the whole turned page.
    size_t low = SIZE_MAX, high = 0;
    for (size_t i = 0; i < n; ++i) {
        p[i] = b.x[i] * s + b.y[i] * c + offset;
        q[i] = b.x[i] * c - b.y[i] * s;
        low = std::min(low, static_cast<size_t>(p[i]));
        high = std::max(high, static_cast<size_t>(p[i]));
    }
    const size_t rows = n == 0 ? 1 : high - low + 3;
    std::vector<uint32_t> counts(rows * b.classes, 0);
    std::vector<size_t> row_of(n);
    for (size_t i = 0; i < n; ++i) {
        row_of[i] = b.height_class[i] * rows + static_cast<size_t>(p[i]) - low + 1;
        ++counts[row_of[i]];
    }
    // Baselines: the rows that pile up most with the rows either side (at
    // least four bottoms), taken most first, each claiming those three
    // rows; a row none of whose three is free starts none. Rows of one
    // class only: the first and last row of a class have a neighbour on
    // one side.
    const auto triple = [&](size_t r) {
        const size_t in_class = r % rows;
        return counts[r] + (in_class > 0 ? counts[r - 1] : 0) + (in_class + 1 < rows ? counts[r + 1] : 0);
    };
    std::vector<size_t> occupied(row_of);
    std::sort(occupied.begin(), occupied.end());
    occupied.erase(std::unique(occupied.begin(), occupied.end()), occupied.end());
    std::stable_sort(occupied.begin(), occupied.end(), [&](size_t a, size_t b) {
        const uint32_t ta = triple(a), tb = triple(b);
        return ta != tb ? ta > tb : counts[a] > counts[b];
    });
    std::vector<int32_t> line_of(counts.size(), -1);
    int32_t lines = 0;
    for (size_t r : occupied) {
        if (triple(r) < 4) break;
        const size_t in_class = r % rows;
        const size_t first = in_class > 0 ? r - 1 : r, last = in_class + 1 < rows ? r + 1 : r;
        bool free = true;
        for (size_t k = first; k <= last; ++k) free = free && line_of[k] < 0;
        if (!free) continue;
        for (size_t k = first; k <= last; ++k) line_of[k] = lines;
        ++lines;
    }
    std::vector<int32_t> member(n);
    for (size_t i = 0; i < n; ++i) member[i] = line_of[row_of[i]];

    Fit fit;
    fit.degrees = degrees;
    double slope = 0;
    for (int pass = 0; pass < 2; ++pass) {
        // Per baseline means, then the pooled slope of p on q.
        std::vector<double> sum_q(static_cast<size_t>(lines), 0), sum_p(static_cast<size_t>(lines), 0);
        std::vector<uint32_t> count(static_cast<size_t>(lines), 0);
        for (size_t i = 0; i < n; ++i) {
            if (member[i] < 0) continue;
            const size_t l = static_cast<size_t>(member[i]);
            sum_q[l] += q[i], sum_p[l] += p[i], ++count[l];
        }
        double qq = 0, qp = 0;
        uint32_t used = 0;
        std::vector<bool> lined(static_cast<size_t>(lines), false);
        for (size_t i = 0; i < n; ++i) {
            if (member[i] < 0) continue;
            const size_t l = static_cast<size_t>(member[i]);
            if (count[l] < 3) continue;
            const double dq = q[i] - sum_q[l] / count[l], dp = p[i] - sum_p[l] / count[l];
            qq += dq * dq, qp += dq * dp, ++used;
            lined[l] = true;
        }
        if (!(qq > 0)) return fit;
        slope = qp / qq;
        fit.on_baselines = used;
        fit.baselines = static_cast<uint32_t>(std::count(lined.begin(), lined.end(), true));
        if (pass == 0) {
            for (size_t i = 0; i < n; ++i) {
                if (member[i] < 0) continue;
                const size_t l = static_cast<size_t>(member[i]);
                if (count[l] < 3) continue;
                const double expected = sum_p[l] / count[l] + slope * (q[i] - sum_q[l] / count[l]);
                if (std::abs(p[i] - expected) > 1.0) member[i] = -1;
            }
        }
    }
    // A line that rises at degrees + d falls across the turned frame at
    // -tan d rows a column.
    fit.degrees = degrees - std::atan(slope) / kDegree;
    return fit;
}

}  // namespace

SkewEstimate estimate_skew(const Bitmap& page)
{
    PageInk ink;
    return estimate_skew(page, &ink);
}

SkewEstimate estimate_skew(const Bitmap& page, PageInk* ink)
{
    SkewEstimate e;
    find_components(page, ink);
    e.ink_height = typical_height(*ink);
    if (e.ink_height == 0) return e;
    const Bottoms bottoms = text_bottoms(page, *ink, e.ink_height);
    e.components = static_cast<uint32_t>(bottoms.x.size());
    if (e.components < kFewestBottoms) return e;

    Projection projection(bottoms);
    const int steps = static_cast<int>(std::lround(kMostSkewDegrees / kCoarseStep));
    std::vector<double> coarse;
    for (int k = -steps; k <= steps; ++k) coarse.push_back(k * kCoarseStep);
    const std::vector<double> coarse_sharpness = sharpness_at(&projection, coarse);
    double best = 0, total = 0;
    double best_sharpness = 0;
    for (size_t k = 0; k < coarse.size(); ++k) {
        const double degrees = coarse[k];
        const double v = coarse_sharpness[k];
        total += v;
        if (v > best_sharpness || (v == best_sharpness && std::abs(degrees) < std::abs(best)))
            best = degrees, best_sharpness = v;
    }
    const double mean = total / (2 * steps + 1);
    const double around = best;
    const int fine = static_cast<int>(std::lround(1.5 * kCoarseStep / kFineStep));
    std::vector<double> fine_degrees;
    for (int k = -fine; k <= fine; ++k) {
        const double degrees = around + k * kFineStep;
        if (k != 0 && std::abs(degrees) <= kMostSkewDegrees) fine_degrees.push_back(degrees);
    }
    const std::vector<double> measured = sharpness_at(&projection, fine_degrees);
    std::vector<double> fine_sharpness(static_cast<size_t>(2 * fine + 1), 0);
    int best_k = 0;
    for (int k = -fine, next = 0; k <= fine; ++k) {
        const double degrees = around + k * kFineStep;
        if (std::abs(degrees) > kMostSkewDegrees) continue;
        const double v = k == 0 ? best_sharpness : measured[static_cast<size_t>(next++)];
        fine_sharpness[static_cast<size_t>(k + fine)] = v;
        if (v > best_sharpness) best = degrees, best_sharpness = v, best_k = k;
    }
    // Between fine steps: the top of the parabola through the best step
    // and its neighbours.
    if (best_k > -fine && best_k < fine) {
        const double before = fine_sharpness[static_cast<size_t>(best_k + fine - 1)];
        const double after = fine_sharpness[static_cast<size_t>(best_k + fine + 1)];
        const double bend = before - 2 * best_sharpness + after;
        if (before > 0 && after > 0 && bend < 0) best += 0.5 * (before - after) / bend * kFineStep;
    }
    e.strength = mean > 0 ? best_sharpness / mean : 0;
    if (e.strength < kWeakest) return e;

    // On a page of a few short lines the sharpest pile-up can miss the
    // lines' angle by a pixel at a line's end, and the baselines found
    // there hold a few bottoms of the rows beside them: the fit is taken
    // again from the angle it found until it settles.
    Fit fit = refine(bottoms, best);
    for (int pass = 0; pass < kMostRefits && fit.on_baselines >= kFewestBottoms; ++pass) {
        const Fit again = refine(bottoms, fit.degrees);
        const bool settled = std::abs(again.degrees - fit.degrees) < kSettled;
        if (again.on_baselines >= kFewestBottoms) fit = again;
        if (settled) break;
    }
    e.on_baselines = fit.on_baselines;
    e.baselines = fit.baselines;
    if (fit.on_baselines < kFewestBottoms) return e;
    // The fit stays within a few fine steps of the pile-up's angle unless
    // the baselines were not lines after all.
    e.degrees = std::abs(fit.degrees - best) <= kFarthestFit ? fit.degrees : best;
    e.found = true;
    return e;
}
