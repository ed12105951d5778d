// Measuring a page's blur at its edges and undoing it.
#include "tools/ocrpage/deblur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// The sigmas measured, in bins of 1/kBinsAPixel up to kMostSigma pixels.
constexpr int kBinsAPixel = 32;
constexpr int kMostSigma = 8;
constexpr int kBins = kBinsAPixel * kMostSigma;
using SigmaBins = std::array<uint64_t, kBins>;

// The rise of the step at p, walked both ways along `step` (1 along a row,
// the width down a column) while the grey keeps rising or falling: at most
// kLongestRise pixels, and `before` and `after` pixels are on the page.
constexpr int32_t kLongestRise = 24;

int rise_at(const uint8_t* p, int64_t step, int32_t before, int32_t after, int sign)
{
    int32_t back = 0, ahead = 0;
    const int32_t most_back = std::min(before, kLongestRise), most_ahead = std::min(after, kLongestRise);
    while (back < most_back && (p[-(back + 1) * step] - p[-back * step]) * sign < 0) ++back;
    while (ahead < most_ahead && (p[(ahead + 1) * step] - p[ahead * step]) * sign > 0) ++ahead;
    return std::abs(p[ahead * step] - p[-back * step]);
}

// A blurred step of rise C and sigma s peaks in slope at C / (s sqrt(2 pi)).
void count_edge(SigmaBins* bins, int rise, double slope)
{
    const double sigma = rise / (slope * std::sqrt(2 * M_PI));
    ++(*bins)[static_cast<size_t>(std::clamp(static_cast<int>(sigma * kBinsAPixel), 0, kBins - 1))];
}

// The edges of one line of greys: n pixels `step` apart from `first`, the
// slope at i taken between i - 1 and i + 1.
void count_line(const uint8_t* first, int32_t n, int64_t step, int least_slope, int least_rise, SigmaBins* bins)
{
    const auto slope = [&](int32_t i) { return first[(i + 1) * step] - first[(i - 1) * step]; };
    for (int32_t i = 2; i + 2 < n; ++i) {
        const int s = slope(i);
        if (std::abs(s) < 2 * least_slope) continue;
        if (std::abs(s) <= std::abs(slope(i - 1)) || std::abs(s) < std::abs(slope(i + 1))) continue;
        const int rise = rise_at(first + i * step, step, i, n - 1 - i, s > 0 ? 1 : -1);
        if (rise < least_rise) continue;
        count_edge(bins, rise, std::abs(s) / 2.0);
    }
}

// Gaussian weights of `sigma`, three sigmas each side.
void gaussian(double sigma, std::vector<float>* weights)
{
    const int32_t radius = std::max(1, static_cast<int32_t>(std::ceil(3 * sigma)));
    weights->assign(static_cast<size_t>(2 * radius + 1), 0.0f);
    double sum = 0;
    for (int32_t k = -radius; k <= radius; ++k) sum += std::exp(-k * k / (2 * sigma * sigma));
    for (int32_t k = -radius; k <= radius; ++k)
        (*weights)[static_cast<size_t>(k + radius)] = static_cast<float>(std::exp(-k * k / (2 * sigma * sigma)) / sum);
}

// Columns [x0, x1) of a page's rows.
struct Columns {
    size_t x0 = 0, x1 = 0;
};

// The rows of *out = `in` blurred by `weights` that `wanted` marks, in the
// columns `cols`, the page's edge pixels repeated past its edges. `across`
// (blurred along the rows) is made for the rows that `near` marks, those
// within the weights' reach of a wanted one; `row` is scratch.
void blur(const std::vector<float>& in, uint32_t width, uint32_t height, const std::vector<float>& weights,
          const std::vector<uint8_t>& wanted, const std::vector<uint8_t>& near, Columns cols,
          std::vector<float>* across, std::vector<float>* row, std::vector<float>* out)
{
    const int32_t radius = static_cast<int32_t>(weights.size() / 2);
    const float* w0 = weights.data() + radius;  // w0[k] == w0[-k]
    const size_t w = width;
    row->resize(w + 2 * static_cast<size_t>(radius));
    for (uint32_t y = 0; y < height; ++y) {
        if (!near[y]) continue;
        const float* src = in.data() + y * w;
        std::fill_n(row->begin(), radius, src[0]);
        std::copy_n(src, w, row->begin() + radius);
        std::fill_n(row->begin() + radius + static_cast<int64_t>(w), radius, src[w - 1]);
        float* dst = across->data() + y * w;
        const float* mid = row->data() + radius;
        for (size_t x = cols.x0; x < cols.x1; ++x) dst[x] = w0[0] * mid[x];
        for (int32_t k = 1; k <= radius; ++k) {
            const float wk = w0[k];
            const float* before = mid - k;
            const float* after = mid + k;
            for (size_t x = cols.x0; x < cols.x1; ++x) dst[x] += wk * (before[x] + after[x]);
        }
    }
    const auto across_row = [&](int64_t y) {
        return across->data() + static_cast<size_t>(std::clamp<int64_t>(y, 0, height - 1)) * w;
    };
    for (uint32_t y = 0; y < height; ++y) {
        if (!wanted[y]) continue;
        float* dst = out->data() + y * w;
        const float* mid = across_row(y);
        for (size_t x = cols.x0; x < cols.x1; ++x) dst[x] = w0[0] * mid[x];
        for (int32_t k = 1; k <= radius; ++k) {
            const float wk = w0[k];
            const float* above = across_row(static_cast<int64_t>(y) - k);
            const float* below = across_row(static_cast<int64_t>(y) + k);
            for (size_t x = cols.x0; x < cols.x1; ++x) dst[x] += wk * (above[x] + below[x]);
        }
    }
}

// Marks the rows within `reach` of a marked one in *near.
void rows_near(const std::vector<uint8_t>& marked, int32_t reach, std::vector<uint8_t>* near)
{
    const int32_t h = static_cast<int32_t>(marked.size());
    near->assign(marked.size(), 0);
    int32_t last = -1 - reach;  // the last marked row seen
    for (int32_t y = 0; y < h; ++y) {
        if (marked[static_cast<size_t>(y)]) last = y;
        if (y - last <= reach) (*near)[static_cast<size_t>(y)] = 1;
    }
    last = h + reach;
    for (int32_t y = h - 1; y >= 0; --y) {
        if (marked[static_cast<size_t>(y)]) last = y;
        if (last - y <= reach) (*near)[static_cast<size_t>(y)] = 1;
    }
}

}  // namespace

double edge_blur(const Greymap& grey, int ink, int paper)
{
    const int range = paper - ink;
    if (range <= 0 || grey.width < 5 || grey.height < 5) return 0;
    // Slopes under a twentieth of the range a pixel are the paper's grain.
    const int least_slope = std::max(1, range / 20), least_rise = std::max(1, range / 4);
    static SigmaBins bins;
    bins.fill(0);
    const int32_t w = static_cast<int32_t>(grey.width), h = static_cast<int32_t>(grey.height);
    for (int32_t y = 0; y < h; ++y) count_line(grey.row(static_cast<uint32_t>(y)), w, 1, least_slope, least_rise, &bins);
    for (int32_t x = 0; x < w; ++x) count_line(grey.grey.data() + x, h, w, least_slope, least_rise, &bins);
    uint64_t all = 0;
    for (uint64_t n : bins) all += n;
    if (all == 0) return 0;
    uint64_t seen = 0;
    for (int b = 0; b < kBins; ++b) {
        seen += bins[static_cast<size_t>(b)];
        if (seen * 2 >= all) return (b + 0.5) / kBinsAPixel;
    }
    return kMostSigma;
}

void deblur(const Greymap& grey, double sigma, Greymap* out)
{
    const size_t n = grey.grey.size();
    *out = grey;
    if (n == 0) return;
    static std::vector<float> given, sharp, blurred, across, row, weights;
    static std::vector<uint8_t> inked, wanted, near;
    gaussian(sigma, &weights);
    const int32_t radius = static_cast<int32_t>(weights.size() / 2);
    // Each step reaches a radius further from the ink; rows and columns
    // farther from any pixel darker than midway are paper that the steps
    // leave as it is (exactly so where it is of one grey), and are not
    // worked.
    const auto [darkest, brightest] = std::minmax_element(grey.grey.begin(), grey.grey.end());
    const int middle = (*darkest + *brightest) / 2;
    const size_t reach = static_cast<size_t>(kDeblurSteps * radius);
    inked.assign(grey.height, 0);
    Columns cols{grey.width, 0};
    for (uint32_t y = 0; y < grey.height; ++y) {
        const uint8_t* r = grey.row(y);
        for (size_t x = 0; x < grey.width; ++x) {
            if (r[x] >= middle) continue;
            inked[y] = 1;
            cols.x0 = std::min(cols.x0, x);
            cols.x1 = std::max(cols.x1, x + 1);
        }
    }
    if (cols.x1 == 0) return;
    cols.x0 = cols.x0 > reach ? cols.x0 - reach : 0;
    cols.x1 = std::min<size_t>(grey.width, cols.x1 + reach);
    rows_near(inked, kDeblurSteps * radius, &wanted);
    rows_near(wanted, radius, &near);
    given.assign(grey.grey.begin(), grey.grey.end());
    sharp = given;
    blurred.resize(n);
    across.resize(n);
    const size_t w = grey.width;
    for (int step = 0; step < kDeblurSteps; ++step) {
        blur(sharp, grey.width, grey.height, weights, wanted, near, cols, &across, &row, &blurred);
        for (uint32_t y = 0; y < grey.height; ++y) {
            if (!wanted[y]) continue;
            for (size_t i = y * w + cols.x0; i < y * w + cols.x1; ++i)
                sharp[i] = std::clamp(sharp[i] + given[i] - blurred[i], 0.0f, 255.0f);
        }
    }
    for (uint32_t y = 0; y < grey.height; ++y) {
        if (!wanted[y]) continue;
        for (size_t i = y * w + cols.x0; i < y * w + cols.x1; ++i)
            out->grey[i] = static_cast<uint8_t>(sharp[i] + 0.5f);
    }
}
