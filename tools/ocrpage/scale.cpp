// Area-average resampling.
#include "tools/ocrpage/scale.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// How the new pixels 0 to n - 1 cover the old pixels 0 to m - 1, the two
// axes spanning the same length: new pixel i covers old pixels first[i] to
// first[i] + count[i] - 1, with the shares weight[offset[i] + k], which add
// up to length[i].
struct Spans {
    std::vector<uint32_t> first, count, offset;
    std::vector<float> weight, length;
};

void make_spans(uint32_t m, uint32_t n, Spans* s)
{
    s->first.assign(n, 0);
    s->count.assign(n, 0);
    s->offset.assign(n, 0);
    s->length.assign(n, 0);
    s->weight.clear();
    const double step = static_cast<double>(m) / n;  // old pixels per new one
    for (uint32_t i = 0; i < n; ++i) {
        const double a = i * step;
        const double b = std::min<double>(m, (i + 1) * step);
        s->first[i] = static_cast<uint32_t>(a);
        s->offset[i] = static_cast<uint32_t>(s->weight.size());
        for (uint32_t k = s->first[i]; k < m && k < b; ++k) {
            const float w = static_cast<float>(std::min<double>(b, k + 1) - std::max<double>(a, k));
            s->weight.push_back(w);
            s->length[i] += w;
            ++s->count[i];
        }
    }
}

}  // namespace

// Separable: each old row is first averaged across into the new columns,
// then the new rows average those down. The buffers are kept from call to
// call: a page resamples thousands of characters.
Bitmap resample(const Bitmap& image, double factor)
{
    if (image.width == 0 || image.height == 0 || !(factor > 0)) return Bitmap();
    const auto side = [&](uint32_t n) {
        return static_cast<uint32_t>(std::max(1.0, std::round(n * factor)));
    };
    Bitmap out(side(image.width), side(image.height));
    static Spans xs, ys;
    static std::vector<float> across;  // old rows x new columns
    static std::vector<uint8_t> row;
    make_spans(image.width, out.width, &xs);
    make_spans(image.height, out.height, &ys);
    across.assign(size_t{image.height} * out.width, 0);
    row.resize(image.width);
    for (uint32_t y = 0; y < image.height; ++y) {
        for (uint32_t x = 0; x < image.width; ++x) row[x] = image.ink(x, y);
        float* a = across.data() + size_t{y} * out.width;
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
                inked += w[k] * across[size_t{ys.first[y] + k} * out.width + x];
            // A small tolerance, so that exactly half counts as half.
            if (inked * 2 >= xs.length[x] * ys.length[y] - 1e-4f) out.set_ink(x, y);
        }
    }
    return out;
}

double scale_for(double page_height, double font_height)
{
    if (!(page_height > 0) || !(font_height > 0)) return 1;
    // A pixel of difference is rounding, not scale: at 20 pixels it is 5 %.
    const double tolerance = std::max(0.06 * font_height, 1.5);
    return std::abs(page_height - font_height) <= tolerance ? 1 : font_height / page_height;
}
