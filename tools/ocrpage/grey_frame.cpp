// Enlarging a character from the grey page.
#include "tools/ocrpage/grey_frame.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The grey region read: the box and a pixel around it.
constexpr int32_t kRim = 1;
constexpr int32_t kMostRegion = static_cast<int32_t>(kMostGreySide) + 2 * kRim;

struct Region {
    int32_t x0 = 0, y0 = 0, width = 0, height = 0;
    std::array<uint8_t, kMostRegion * kMostRegion> grey{};
    uint8_t at(int32_t x, int32_t y) const
    {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return grey[static_cast<size_t>(y * kMostRegion + x)];
    }
};

// The region's grey, paper (255) where it lies off the page or more than a
// pixel from the mask; *ink the darkest grey under the mask, *paper the
// brightest of the region on the page.
void read_region(const Greymap& grey, const Box& box, const Bitmap& mask, Region* r, int* ink, int* paper)
{
    r->x0 = box.x0 - kRim;
    r->y0 = box.y0 - kRim;
    r->width = box.width() + 2 * kRim;
    r->height = box.height() + 2 * kRim;
    // The region's pixels within a pixel of the mask, and the mask's own.
    static std::array<uint8_t, kMostRegion * kMostRegion> near, own;
    for (int32_t y = 0; y < r->height; ++y) {
        std::fill_n(near.begin() + y * kMostRegion, r->width, 0);
        std::fill_n(own.begin() + y * kMostRegion, r->width, 0);
    }
    for (uint32_t my = 0; my < mask.height; ++my)
        for (uint32_t mx = 0; mx < mask.width; ++mx) {
            if (!mask.ink(mx, my)) continue;
            const int32_t x = static_cast<int32_t>(mx) + kRim, y = static_cast<int32_t>(my) + kRim;
            own[static_cast<size_t>(y * kMostRegion + x)] = 1;
            for (int32_t dy = -1; dy <= 1; ++dy)
                std::fill_n(near.begin() + (y + dy) * kMostRegion + x - 1, 3, 1);
        }
    *ink = 255;
    *paper = 0;
    for (int32_t y = 0; y < r->height; ++y)
        for (int32_t x = 0; x < r->width; ++x) {
            const size_t i = static_cast<size_t>(y * kMostRegion + x);
            const int32_t px = r->x0 + x, py = r->y0 + y;
            uint8_t g = 255;
            const bool on_page = px >= 0 && py >= 0 && px < static_cast<int32_t>(grey.width) &&
                                 py < static_cast<int32_t>(grey.height);
            if (on_page) {
                const uint8_t v = grey.at(static_cast<uint32_t>(px), static_cast<uint32_t>(py));
                *paper = std::max<int>(*paper, v);
                if (own[i]) *ink = std::min<int>(*ink, v);
                if (near[i]) g = v;
            }
            r->grey[i] = g;
        }
}

// Where the enlarged pixels' centres fall between the region's along one
// side of n enlarged pixels: the region's pixels before and after each
// (pixel x's centre at x + 0.5, held to the region's edge) and the share
// of the one after.
struct Between {
    std::array<int32_t, kMostGreySide> before, after;
    std::array<double, kMostGreySide> share;
    void make(int32_t n, double factor, int32_t side)
    {
        for (int32_t u = 0; u < n; ++u) {
            const double f = (u + 0.5) / factor - 0.5;
            const int32_t i = static_cast<int32_t>(std::floor(f));
            share[static_cast<size_t>(u)] = f - i;
            before[static_cast<size_t>(u)] = std::clamp(i, 0, side - 1);
            after[static_cast<size_t>(u)] = std::clamp(i + 1, 0, side - 1);
        }
    }
};

// The region's grey at enlarged pixel (u, v), interpolated from the four
// region pixels around its centre.
double grey_at(const Region& r, const Between& across, const Between& down, int32_t u, int32_t v)
{
    const size_t x = static_cast<size_t>(u), y = static_cast<size_t>(v);
    const double ax = across.share[x], ay = down.share[y];
    const uint8_t* top_row = r.grey.data() + down.before[y] * kMostRegion;
    const uint8_t* bottom_row = r.grey.data() + down.after[y] * kMostRegion;
    const double top = top_row[across.before[x]] * (1 - ax) + top_row[across.after[x]] * ax;
    const double bottom = bottom_row[across.before[x]] * (1 - ax) + bottom_row[across.after[x]] * ax;
    return top * (1 - ay) + bottom * ay;
}

}  // namespace

Bitmap enlarged_from_grey(const Greymap& grey, const Box& box, const Bitmap& mask, double factor, bool thin_strokes,
                          double* below_offset, GreyInk* held)
{
    *below_offset = 0;
    if (!(factor > 1) || box.empty()) return Bitmap();
    const int32_t width = static_cast<int32_t>(std::lround((box.width() + 2 * kRim) * factor));
    const int32_t height = static_cast<int32_t>(std::lround((box.height() + 2 * kRim) * factor));
    if (width > static_cast<int32_t>(kMostGreySide) || height > static_cast<int32_t>(kMostGreySide)) return Bitmap();
    static Region region;
    int ink = 255, paper = 0;
    read_region(grey, box, mask, &region, &ink, &paper);
    if (paper <= ink) return Bitmap();
    // The ink the grey holds, in enlarged pixels: each pixel's share of
    // ink is how far its grey lies from the paper towards the ink.
    double mass = 0;
    for (int32_t y = 0; y < region.height; ++y)
        for (int32_t x = 0; x < region.width; ++x)
            mass += static_cast<double>(paper - std::min<int>(paper, region.at(x, y))) / (paper - ink);
    mass *= factor * factor;
    static Between across, down;
    across.make(width, factor, region.width);
    down.make(height, factor, region.height);
    static std::array<float, kMostGreySide * kMostGreySide> greys;
    std::array<uint32_t, 256> histogram{};
    for (int32_t v = 0; v < height; ++v)
        for (int32_t u = 0; u < width; ++u) {
            const double g = std::clamp(grey_at(region, across, down, u, v), 0.0, 255.0);
            greys[static_cast<size_t>(v) * kMostGreySide + static_cast<size_t>(u)] = static_cast<float>(g);
            ++histogram[static_cast<size_t>(g)];
        }
    // Midway; for thin strokes, as high as keeps all the ink held.
    double cut = (ink + paper) / 2.0;
    double seen = 0;
    for (int g = 0; g < cut; ++g) seen += histogram[static_cast<size_t>(g)];
    if (held != nullptr) *held = {seen, mass};
    if (thin_strokes) {
        int level = static_cast<int>(std::ceil(cut));
        for (; level < paper && seen < mass; ++level) seen += histogram[static_cast<size_t>(level)];
        cut = std::max<double>(cut, level);
    }
    static std::array<uint8_t, kMostGreySide * kMostGreySide> inked;
    int32_t x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int32_t v = 0; v < height; ++v)
        for (int32_t u = 0; u < width; ++u) {
            const size_t i = static_cast<size_t>(v) * kMostGreySide + static_cast<size_t>(u);
            const bool on = greys[i] < static_cast<float>(cut);
            inked[i] = on;
            if (!on) continue;
            x0 = std::min(x0, u), x1 = std::max(x1, u);
            y0 = std::min(y0, v), y1 = std::max(y1, v);
        }
    if (x1 < 0) return Bitmap();
    Bitmap out(static_cast<uint32_t>(x1 - x0 + 1), static_cast<uint32_t>(y1 - y0 + 1));
    for (int32_t v = y0; v <= y1; ++v)
        for (int32_t u = x0; u <= x1; ++u)
            if (inked[static_cast<size_t>(v) * kMostGreySide + static_cast<size_t>(u)])
                out.set_ink(static_cast<uint32_t>(u - x0), static_cast<uint32_t>(v - y0));
    // The enlarged box's bottom row ends where the page box's last row
    // ends, kRim rows above the region's.
    const double box_bottom = (box.height() + kRim) * factor;
    *below_offset = (y1 + 1) - box_bottom;
    return out;
}

bool thin_strokes(const GreyInk& page) { return page.held > 0 && page.midway < kThinStrokesShare * page.held; }
