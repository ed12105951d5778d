#include "tools/imageio/binarize.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Otsu's between-class variance for the split grey < t, scaled by the
// pixels squared: w0 w1 (mu0 - mu1)^2 from running sums.
struct OtsuBest {
    uint8_t threshold = 0;
    double between = 0;  // the best between-class variance (not scaled)
};

OtsuBest otsu_best(const std::array<uint64_t, 256>& h)
{
    double total = 0, total_sum = 0;
    for (uint32_t g = 0; g < 256; ++g) {
        total += static_cast<double>(h[g]);
        total_sum += static_cast<double>(h[g]) * g;
    }
    OtsuBest best;
    if (total == 0) return best;
    double below = 0, below_sum = 0, best_score = 0;
    uint32_t first_best = 0, last_best = 0;
    for (uint32_t t = 1; t < 256; ++t) {
        below += static_cast<double>(h[t - 1]);
        below_sum += static_cast<double>(h[t - 1]) * (t - 1);
        const double above = total - below;
        if (below == 0 || above == 0) continue;
        const double mean_gap = below_sum / below - (total_sum - below_sum) / above;
        const double score = below * above * mean_gap * mean_gap;
        // Equal scores (within rounding) over a gap in the histogram: keep
        // the range, so the middle can be taken.
        if (score > best_score * (1 + 1e-12)) {
            best_score = score;
            first_best = last_best = t;
        } else if (score >= best_score * (1 - 1e-12) && last_best == t - 1) {
            last_best = t;
        }
    }
    if (first_best == 0) return best;
    best.threshold = static_cast<uint8_t>((first_best + last_best + 1) / 2);
    best.between = best_score / (total * total);
    return best;
}

// Counted into four tables in turn: a page is mostly one paper grey, and
// one table's count of it would wait on its own last increment at every
// pixel.
std::array<uint64_t, 256> histogram_of(const Greymap& grey)
{
    std::array<std::array<uint64_t, 256>, 4> part{};
    const uint8_t* g = grey.grey.data();
    const size_t n = grey.grey.size();
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        ++part[0][g[i]];
        ++part[1][g[i + 1]];
        ++part[2][g[i + 2]];
        ++part[3][g[i + 3]];
    }
    for (; i < n; ++i) ++part[0][g[i]];
    std::array<uint64_t, 256> h{};
    for (size_t v = 0; v < 256; ++v) h[v] = part[0][v] + part[1][v] + part[2][v] + part[3][v];
    return h;
}

double variance_of(const std::array<uint64_t, 256>& h, uint64_t pixels)
{
    double sum = 0, squares = 0;
    for (uint32_t g = 0; g < 256; ++g) {
        sum += static_cast<double>(h[g]) * g;
        squares += static_cast<double>(h[g]) * g * g;
    }
    const double mean = sum / static_cast<double>(pixels);
    return squares / static_cast<double>(pixels) - mean * mean;
}

// The grey that `share` of the pixels are at most.
uint8_t percentile(const std::array<uint64_t, 256>& h, uint64_t pixels, double share)
{
    const double wanted = share * static_cast<double>(pixels);
    uint64_t seen = 0;
    for (uint32_t g = 0; g < 256; ++g) {
        seen += h[g];
        if (static_cast<double>(seen) >= wanted && seen > 0) return static_cast<uint8_t>(g);
    }
    return 255;
}

}  // namespace

uint8_t otsu_threshold(const std::array<uint64_t, 256>& histogram)
{
    return otsu_best(histogram).threshold;
}

uint8_t otsu_threshold(const Greymap& grey)
{
    return otsu_threshold(histogram_of(grey));
}

double otsu_separability(const std::array<uint64_t, 256>& histogram)
{
    uint64_t pixels = 0;
    for (uint64_t n : histogram) pixels += n;
    if (pixels == 0) return 0;
    const double variance = variance_of(histogram, pixels);
    return variance > 0 ? std::min(1.0, otsu_best(histogram).between / variance) : 0;
}

GreyStats grey_stats(const Greymap& grey)
{
    GreyStats stats;
    stats.histogram = histogram_of(grey);
    stats.pixels = grey.grey.size();
    if (stats.pixels == 0) return stats;
    uint32_t darkest = 0;
    while (stats.histogram[darkest] == 0) ++darkest;
    stats.darkest = static_cast<uint8_t>(darkest);
    stats.paper = percentile(stats.histogram, stats.pixels, 0.9);
    const OtsuBest best = otsu_best(stats.histogram);
    stats.otsu = best.threshold;
    const double variance = variance_of(stats.histogram, stats.pixels);
    stats.separability = variance > 0 ? std::min(1.0, best.between / variance) : 0;
    stats.contrast = stats.paper >= stats.darkest + kLeastInkContrast;
    stats.holds_ink = stats.contrast && stats.separability >= kLeastInkSeparability;
    return stats;
}

namespace {

// The widest window: its sums of grey stay within 31 bits (2047 x 2047
// pixels of 255), a column's sum of squares too.
constexpr uint32_t kMostRadius = 1023;

// The window's sums for every pixel of a row, in two steps that each run
// over whole rows: down each column over the window's rows (rows join and
// leave as the window moves down), then across the columns as differences
// of sums from the left. Sums from the left are kept in 32 bits, wrapping:
// a difference of two is still right where the true sum fits. The squares
// of a wide window can exceed that, so they are summed across with their
// lowest `shift` bits dropped a column: an error in the variance below a
// quarter of a grey level squared at the widest window.
class WindowSums {
    // Plain pointers that cannot alias, so the loop is vectorised. `sign`
    // 1 or -1 (wrapping).
    __attribute__((target_clones("avx2", "default")))
    static void add(const uint8_t* __restrict g, uint32_t width, uint32_t* __restrict sum,
                    uint32_t* __restrict squares, uint32_t sign)
    {
        for (uint32_t x = 0; x < width; ++x) {
            sum[x] += sign * g[x];
            squares[x] += sign * (uint32_t{g[x]} * g[x]);
        }
    }

public:
    WindowSums(const Greymap& grey, uint32_t radius)
        : grey_(grey), radius_(radius), column_sum_(grey.width), column_squares_(grey.width),
          left_sum_(size_t{grey.width} + 2 * radius + 1), left_squares_(size_t{grey.width} + 2 * radius + 1)
    {
        const uint64_t most = (uint64_t{2} * radius + 1) * (uint64_t{2} * radius + 1) * 255 * 255;
        while ((most >> shift_) >= (uint64_t{1} << 31)) ++shift_;
    }

    uint32_t shift() const { return shift_; }

    void add_row(uint32_t y) { add(grey_.row(y), grey_.width, column_sum_.data(), column_squares_.data(), 1); }
    void remove_row(uint32_t y) { add(grey_.row(y), grey_.width, column_sum_.data(), column_squares_.data(), -1u); }

    // Sums from the left over the columns, padded by the radius both sides
    // so the window of any column is left_[x + 2r + 1] - left_[x].
    void sum_across()
    {
        const uint32_t width = grey_.width;
        uint32_t* sum = left_sum_.data() + radius_ + 1;
        uint32_t* squares = left_squares_.data() + radius_ + 1;
        uint32_t s = 0, q = 0;
        for (uint32_t x = 0; x < width; ++x) {
            s += column_sum_[x];
            q += column_squares_[x] >> shift_;
            sum[x] = s;
            squares[x] = q;
        }
        for (uint32_t x = width; x < width + radius_; ++x) {
            sum[x] = s;
            squares[x] = q;
        }
    }

    // Window sums of the columns around x, from `from` columns on.
    const uint32_t* left_sum() const { return left_sum_.data(); }
    const uint32_t* left_squares() const { return left_squares_.data(); }

private:
    const Greymap& grey_;
    uint32_t radius_;
    uint32_t shift_ = 0;
    std::vector<uint32_t> column_sum_, column_squares_;
    std::vector<uint32_t> left_sum_, left_squares_;  // [0, r] are 0: left of the page
};

// Eight 0/1 bytes into one byte, the first in bit 7: byte i of the word
// multiplied by 2^(63 - 9i) lands on bit 63 - i, and no two products meet.
void pack_row(const uint8_t* ink, uint32_t width, uint8_t* bits)
{
    for (uint32_t i = 0; i < width / 8; ++i, ink += 8) {
        uint64_t word;
        std::memcpy(&word, ink, 8);
        bits[i] = static_cast<uint8_t>((word * 0x8040201008040201ull) >> 56);
    }
    const uint32_t rest = width % 8;
    if (rest == 0) return;
    uint32_t byte = 0;
    for (uint32_t b = 0; b < rest; ++b) byte = byte << 1 | ink[b];
    bits[width / 8] = static_cast<uint8_t>(byte << (8 - rest));
}

// Ink where g < m (1 - k) + m k s / R. With a = g - m (1 - k): where a < 0,
// or a^2 < (m k / R)^2 s^2, which needs no square root. Built twice, for
// processors with AVX2 and for any, the faster chosen when the program
// starts: this loop is most of the time.
__attribute__((target_clones("avx2", "default")))
void threshold_row(const uint32_t* __restrict left_sum, const uint32_t* __restrict left_squares, uint32_t span,
                   const uint8_t* __restrict g, const float* __restrict per_column, float per_row, float unshift,
                   float keep, float spread2, uint32_t width, uint8_t* __restrict ink)
{
    // Each window's sum is a difference of two sums from the left, `span`
    // apart: two plain runs of memory.
    const uint32_t* __restrict right_sum = left_sum + span;
    const uint32_t* __restrict right_squares = left_squares + span;
    for (size_t x = 0; x < width; ++x) {
        const float per_pixel = per_column[x] * per_row;
        const float mean = static_cast<float>(static_cast<int32_t>(right_sum[x] - left_sum[x])) * per_pixel;
        const float mean_square =
            static_cast<float>(static_cast<int32_t>(right_squares[x] - left_squares[x])) * unshift * per_pixel;
        const float variance = mean_square - mean * mean;
        const float above = static_cast<float>(g[x]) - mean * keep;
        ink[x] = static_cast<uint8_t>((above < 0) | (above * above < mean * mean * spread2 * variance));
    }
}

}  // namespace

Bitmap sauvola_binarize(const Greymap& grey, uint32_t window, double k)
{
    Bitmap page(grey.width, grey.height);
    const uint32_t width = grey.width, height = grey.height;
    if (width == 0 || height == 0) return page;
    const uint32_t radius = std::min(window / 2, kMostRadius);
    const uint32_t span = 2 * radius + 1;

    // 1 / the columns each pixel's window spans, cut at the page's edges.
    std::vector<float> per_column(width);
    for (uint32_t x = 0; x < width; ++x)
        per_column[x] = 1.0f / static_cast<float>(std::min(width, x + radius + 1) - (x > radius ? x - radius : 0));
    const float keep = static_cast<float>(1 - k);
    const float spread = static_cast<float>(k / kSauvolaRange);
    const float spread2 = spread * spread;

    WindowSums sums(grey, radius);
    const float unshift = static_cast<float>(uint64_t{1} << sums.shift());
    for (uint32_t y = 0; y < std::min(height, radius + 1); ++y) sums.add_row(y);
    std::vector<uint8_t> ink(width);
    for (uint32_t y = 0; y < height; ++y) {
        if (y > 0) {
            if (y + radius < height) sums.add_row(y + radius);
            if (y > radius) sums.remove_row(y - radius - 1);
        }
        sums.sum_across();
        const uint32_t rows = std::min(height - 1, y + radius) - (y > radius ? y - radius : 0) + 1;
        const float per_row = 1.0f / static_cast<float>(rows);
        const uint8_t* g = grey.row(y);
        const uint32_t* left_sum = sums.left_sum();
        const uint32_t* left_squares = sums.left_squares();
        threshold_row(left_sum, left_squares, span, g, per_column.data(), per_row, unshift, keep, spread2, width,
                      ink.data());
        pack_row(ink.data(), width, page.row(y));
    }
    return page;
}
