// Area-average resampling.
#include "tools/ocrpage/scale.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Span {
    uint32_t first = 0;            // first old pixel covered
    std::vector<double> weights;   // its share and the following ones'
};

// How the new pixels 0 to n - 1 cover the old pixels 0 to m - 1, the two
// axes spanning the same length.
std::vector<Span> spans(uint32_t m, uint32_t n)
{
    std::vector<Span> out(n);
    const double step = static_cast<double>(m) / n;  // old pixels per new one
    for (uint32_t i = 0; i < n; ++i) {
        const double a = i * step;
        const double b = std::min<double>(m, (i + 1) * step);
        Span& s = out[i];
        s.first = static_cast<uint32_t>(a);
        for (uint32_t k = s.first; k < m && k < b; ++k)
            s.weights.push_back(std::min<double>(b, k + 1) - std::max<double>(a, k));
    }
    return out;
}

}  // namespace

Bitmap resample(const Bitmap& image, double factor)
{
    if (image.width == 0 || image.height == 0 || !(factor > 0)) return Bitmap();
    const auto side = [&](uint32_t n) {
        return static_cast<uint32_t>(std::max(1.0, std::round(n * factor)));
    };
    Bitmap out(side(image.width), side(image.height));
    const std::vector<Span> xs = spans(image.width, out.width);
    const std::vector<Span> ys = spans(image.height, out.height);
    for (uint32_t y = 0; y < out.height; ++y) {
        const Span& sy = ys[y];
        for (uint32_t x = 0; x < out.width; ++x) {
            const Span& sx = xs[x];
            double area = 0, inked = 0;
            for (size_t j = 0; j < sy.weights.size(); ++j) {
                for (size_t i = 0; i < sx.weights.size(); ++i) {
                    const double w = sy.weights[j] * sx.weights[i];
                    area += w;
                    if (image.ink(sx.first + static_cast<uint32_t>(i), sy.first + static_cast<uint32_t>(j)))
                        inked += w;
                }
            }
            // A small tolerance, so that exactly half counts as half.
            if (inked * 2 >= area - 1e-9) out.set_ink(x, y);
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
