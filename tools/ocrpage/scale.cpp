// Area-average resampling.
#include "tools/ocrpage/scale.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/imageio/page_limits.h"

namespace {

// How some of the new pixels 0 to n - 1 cover the old pixels 0 to m - 1,
// the two axes spanning the same length: the j-th of them covers old pixels
// first[j] to first[j] + count[j] - 1, with the shares weight[offset[j] + k],
// which add up to length[j].
struct Spans {
    std::vector<uint32_t> first, count, offset;
    std::vector<float> weight, length;
};

// The new pixels from to from + count - 1 of n.
void make_spans(uint32_t m, uint32_t n, uint32_t from, uint32_t count, Spans* s)
{
    s->first.assign(count, 0);
    s->count.assign(count, 0);
    s->offset.assign(count, 0);
    s->length.assign(count, 0);
    s->weight.clear();
    const double step = static_cast<double>(m) / n;  // old pixels per new one
    for (uint32_t j = 0; j < count; ++j) {
        const uint32_t i = from + j;
        const double a = i * step;
        const double b = std::min<double>(m, (i + 1) * step);
        s->first[j] = static_cast<uint32_t>(a);
        s->offset[j] = static_cast<uint32_t>(s->weight.size());
        for (uint32_t k = s->first[j]; k < m && k < b; ++k) {
            const float w = static_cast<float>(std::min<double>(b, k + 1) - std::max<double>(a, k));
            s->weight.push_back(w);
            s->length[j] += w;
            ++s->count[j];
        }
    }
}

// A side of n pixels at `factor`: at least one pixel, and no more than the
// largest page side.
uint32_t scaled_side(uint32_t n, double factor)
{
    return static_cast<uint32_t>(std::clamp(std::round(n * factor), 1.0, static_cast<double>(kMaxPageSide)));
}

}  // namespace

// Separable: each old row is first averaged across into the new columns,
// then the new rows average those down. Only the kept new pixels and the
// old rows and columns under them are worked out. The buffers are kept from
// call to call: a page resamples thousands of characters.
Bitmap resample_centre(const Bitmap& image, double factor, uint32_t limit, bool* cut)
{
    *cut = false;
    if (image.width == 0 || image.height == 0 || !(factor > 0) || limit == 0) return Bitmap();
    const uint32_t full_width = scaled_side(image.width, factor);
    const uint32_t full_height = scaled_side(image.height, factor);
    Bitmap out(std::min(full_width, limit), std::min(full_height, limit));
    *cut = out.width < full_width || out.height < full_height;
    static Spans xs, ys;
    static std::vector<float> across;  // old rows under the kept ones x kept columns
    static std::vector<uint8_t> row;
    make_spans(image.width, full_width, (full_width - out.width + 1) / 2, out.width, &xs);
    make_spans(image.height, full_height, (full_height - out.height + 1) / 2, out.height, &ys);
    const uint32_t row0 = ys.first.front();
    const uint32_t row1 = ys.first.back() + ys.count.back();
    const uint32_t column0 = xs.first.front();
    const uint32_t column1 = xs.first.back() + xs.count.back();
    across.assign(size_t{row1 - row0} * out.width, 0);
    row.resize(image.width);
    for (uint32_t y = row0; y < row1; ++y) {
        for (uint32_t x = column0; x < column1; ++x) row[x] = image.ink(x, y);
        float* a = across.data() + size_t{y - row0} * out.width;
        for (uint32_t x = 0; x < out.width; ++x) {
            const float* w = xs.weight.data() + xs.offset[x];
            const uint8_t* r = row.data() + xs.first[x];
            float sum = 0;
            for (uint32_t k = 0; k < xs.count[x]; ++k) sum += r[k] ? w[k] : 0;
            a[x] = sum;
        }
    }
    for (uint32_t y = 0; y < out.height; ++y) {
        const float* w = ys.weight.data() + ys.offset[y];
        for (uint32_t x = 0; x < out.width; ++x) {
            float inked = 0;
            for (uint32_t k = 0; k < ys.count[y]; ++k)
                inked += w[k] * across[size_t{ys.first[y] + k - row0} * out.width + x];
            // A small tolerance, so that exactly half counts as half.
            if (inked * 2 >= xs.length[x] * ys.length[y] - 1e-4f) out.set_ink(x, y);
        }
    }
    return out;
}

Bitmap resample(const Bitmap& image, double factor)
{
    bool cut = false;
    return resample_centre(image, factor, kMaxPageSide, &cut);
}

double scale_for(double page_height, double font_height)
{
    if (!(page_height > 0) || !(font_height > 0)) return 1;
    // A pixel of difference is rounding, not scale: at 20 pixels it is 5 %.
    const double tolerance = std::max(0.06 * font_height, 1.5);
    return std::abs(page_height - font_height) <= tolerance ? 1 : font_height / page_height;
}
