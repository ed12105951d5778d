// Turning a page: each output row walks a straight line through the page,
// so its sample places are stepped in fixed point from the row's start
// rather than found with a sine and cosine a pixel.
#include "tools/imageio/rotate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/imageio/page_limits.h"

namespace {

// Sample places in fixed point: 32 fraction bits keep the drift of a row of
// a million steps under a thousandth of a pixel.
constexpr int kFraction = 32;
constexpr double kOne = 4294967296.0;  // 2^kFraction

int64_t to_fixed(double v) { return static_cast<int64_t>(std::llround(v * kOne)); }
// The whole part, rounded down (C++20 shifts a negative value arithmetically).
int64_t whole(int64_t f) { return f >> kFraction; }
// The fraction in 1/256ths: eight bits of weight are as fine as a grey level.
uint32_t eighth_bits(int64_t f) { return static_cast<uint32_t>(f >> (kFraction - 8)) & 0xFF; }

// The turn as the steps of the output's sample place in the page: one
// column right moves it by (cos, sin), one row down by (-sin, cos), each
// output pixel centre mapped to the page's pixel centres.
struct Walk {
    double c = 1;
    double s = 0;
    double x0 = 0;  // page place of output pixel (0, 0), in pixel indices
    double y0 = 0;
    double out_width = 0;

    Walk(uint32_t width, uint32_t height, uint64_t out_width, uint64_t out_height, double degrees)
    {
        const double radians = std::fmod(degrees, 360.0) * (M_PI / 180.0);
        c = std::cos(radians);
        s = std::sin(radians);
        this->out_width = static_cast<double>(out_width);
        const double ox = 0.5 - out_width / 2.0;
        const double oy = 0.5 - out_height / 2.0;
        x0 = width / 2.0 - 0.5 + ox * c - oy * s;
        y0 = height / 2.0 - 0.5 + ox * s + oy * c;
    }
    double x_at(double u, double v) const { return x0 + u * c - v * s; }
    double y_at(double u, double v) const { return y0 + u * s + v * c; }
};

// The columns u (as reals) of output row v whose page place lies within
// lo to hi in both directions; empty when first > last.
void columns_within(const Walk& w, double v, double x_lo, double x_hi, double y_lo, double y_hi, double* first,
                    double* last)
{
    *first = -1e300;
    *last = 1e300;
    const auto clip = [&](double start, double step, double lo, double hi) {
        if (std::abs(step) < 1e-12) {
            if (start < lo || start > hi) *first = 1, *last = 0;
            return;
        }
        double a = (lo - start) / step, b = (hi - start) / step;
        if (a > b) std::swap(a, b);
        *first = std::max(*first, a);
        *last = std::min(*last, b);
    };
    clip(w.x_at(0, v), w.c, x_lo, x_hi);
    clip(w.y_at(0, v), w.s, y_lo, y_hi);
    // Within the output row and a little either side, so that they convert
    // to whole numbers whatever the angle.
    *first = std::max(*first, -2.0);
    *last = std::min(*last, w.out_width + 2.0);
}

bool size_refused(uint32_t width, uint32_t height, double degrees, RotateGrid grid, uint64_t* out_width,
                  uint64_t* out_height, std::string* error)
{
    std::string message;
    if (!std::isfinite(degrees)) {
        message = "rotation angle is not a number";
    } else {
        rotated_size(width, height, degrees, out_width, out_height, grid);
        if (width == 0 || height == 0) {
            page_size_ok(width, height, &message);
        } else if (!page_size_ok(*out_width, *out_height, &message)) {
            message = "rotated page too large (" + std::to_string(*out_width) + " x " +
                      std::to_string(*out_height) + ")";
        }
    }
    if (message.empty()) return false;
    if (error) *error = message;
    return true;
}

// The page with blank margins, so that the samples near its edges and the
// blank tests of eight samples at a time read paper without a test of their
// own: kMargin columns (whole bytes) and rows on every side.
constexpr uint32_t kMargin = 16;

struct PaddedPage {
    uint32_t stride = 0;
    std::vector<uint8_t> bits;

    explicit PaddedPage(const Bitmap& page)
        : stride(page.stride + 2 * kMargin / 8), bits(size_t{stride} * (page.height + 2 * kMargin), 0)
    {
        for (uint32_t y = 0; y < page.height; ++y)
            std::copy_n(page.row(y), page.stride, bits.data() + size_t{y + kMargin} * stride + kMargin / 8);
    }
    // Page row y, as a pointer to the byte that holds page column -kMargin.
    const uint8_t* row(int64_t y) const { return bits.data() + static_cast<size_t>(y + kMargin) * stride; }
    // Columns x and x + 1 of a row, x's ink in bit 1.
    static uint32_t pair(const uint8_t* row, int64_t x)
    {
        const uint64_t at = static_cast<uint64_t>(x + kMargin);
        const uint32_t both = uint32_t{row[at >> 3]} << 8 | row[(at >> 3) + 1];
        return (both >> (14 - (at & 7))) & 3;
    }
};

// Which 8 x 8 blocks of the page, laid on a grid that starts kMargin
// pixels before its first column and row, hold something other than paper
// in them or in a block beside them. The samples of eight output pixels in
// a row span at most nine columns and eight rows beyond the first, so they
// read only the first one's block and its neighbours: one look-up tells
// that all eight are paper, which most of a page is.
class NearBlocks {
public:
    // own: for each block, whether it holds anything but paper.
    NearBlocks(uint32_t across, uint32_t down, const std::vector<uint8_t>& own)
        : across_(across), near_(own.size(), 0)
    {
        for (uint32_t by = 0; by < down; ++by)
            for (uint32_t bx = 0; bx < across; ++bx) {
                uint8_t any = 0;
                for (uint32_t y = by > 0 ? by - 1 : 0; y <= by + 1 && y < down; ++y)
                    for (uint32_t x = bx > 0 ? bx - 1 : 0; x <= bx + 1 && x < across; ++x)
                        any |= own[size_t{y} * across + x];
                near_[size_t{by} * across + bx] = any != 0;
            }
    }
    // Whether the eight samples from place (x, y) on may meet anything.
    bool near(int64_t x, int64_t y) const
    {
        const size_t bx = static_cast<size_t>(whole(x) + kMargin) >> 3;
        const size_t by = static_cast<size_t>(whole(y) + kMargin) >> 3;
        return near_[by * across_ + bx];
    }

private:
    uint32_t across_;
    std::vector<uint8_t> near_;
};

NearBlocks ink_blocks(const PaddedPage& pad, uint32_t padded_rows)
{
    const uint32_t down = (padded_rows + 7) / 8;
    std::vector<uint8_t> own(size_t{pad.stride} * down, 0);
    for (uint32_t r = 0; r < padded_rows; ++r) {
        const uint8_t* row = pad.bits.data() + size_t{r} * pad.stride;
        uint8_t* block = own.data() + size_t{r / 8} * pad.stride;
        for (uint32_t b = 0; b < pad.stride; ++b) block[b] |= row[b];
    }
    return NearBlocks(pad.stride, down, own);
}

// For grey, blocks on the same grid hold one grey or many: the samples of
// eight output pixels that read only blocks of one grey all come out that
// grey, the bilinear weights of four equal greys giving it back exactly.
// A scan's paper is rarely white but it is even, so most of a grey page
// is settled a block at a time. Off the page is white.
class EvenBlocks {
public:
    static constexpr uint16_t kMixed = 256;

    explicit EvenBlocks(const Greymap& page)
        : across_((page.width + 2 * kMargin + 7) / 8), down_((page.height + 2 * kMargin + 7) / 8)
    {
        std::vector<uint16_t> own(size_t{across_} * down_, kUnset);
        for (uint32_t y = 0; y < page.height; ++y) {
            const uint8_t* row = page.row(y);
            uint16_t* block = own.data() + size_t{(y + kMargin) / 8} * across_ + kMargin / 8;
            uint32_t x = 0;
            for (; x + 8 <= page.width; x += 8) {
                uint64_t eight = 0;
                std::memcpy(&eight, row + x, 8);
                const bool even = eight == row[x] * 0x0101010101010101ull;
                merge(&block[x / 8], even ? row[x] : kMixed);
            }
            for (; x < page.width; ++x) merge(&block[x / 8], row[x]);
        }
        // The blocks that the page's right and bottom edges cut hold white
        // past them; the blocks wholly past them are white.
        const uint32_t right = (page.width + kMargin) / 8, bottom = (page.height + kMargin) / 8;
        for (uint32_t by = 0; by < down_; ++by)
            for (uint32_t bx = 0; bx < across_; ++bx) {
                uint16_t& b = own[size_t{by} * across_ + bx];
                if ((bx == right && page.width % 8 != 0) || (by == bottom && page.height % 8 != 0)) merge(&b, 255);
                if (b == kUnset) b = 255;
            }
        near_.assign(own.size(), kMixed);
        for (uint32_t by = 0; by < down_; ++by)
            for (uint32_t bx = 0; bx < across_; ++bx) {
                uint16_t all = kUnset;
                for (uint32_t y = by > 0 ? by - 1 : 0; y <= by + 1 && y < down_; ++y)
                    for (uint32_t x = bx > 0 ? bx - 1 : 0; x <= bx + 1 && x < across_; ++x)
                        merge(&all, own[size_t{y} * across_ + x]);
                near_[size_t{by} * across_ + bx] = all;
            }
    }
    // The one grey that the eight samples from place (x, y) on can read,
    // or kMixed.
    uint16_t grey(int64_t x, int64_t y) const
    {
        const size_t bx = static_cast<size_t>(whole(x) + kMargin) >> 3;
        const size_t by = static_cast<size_t>(whole(y) + kMargin) >> 3;
        return near_[by * across_ + bx];
    }

private:
    static constexpr uint16_t kUnset = 512;
    static void merge(uint16_t* block, uint16_t grey)
    {
        if (*block == kUnset) *block = grey;
        else if (*block != grey) *block = kMixed;
    }

    uint32_t across_, down_;
    std::vector<uint16_t> near_;
};

}  // namespace

void rotated_size(uint32_t width, uint32_t height, double degrees, uint64_t* out_width, uint64_t* out_height,
                  RotateGrid grid)
{
    const double radians = std::fmod(degrees, 360.0) * (M_PI / 180.0);
    const double c = std::abs(std::cos(radians)), s = std::abs(std::sin(radians));
    // A hair under a whole number is that number: the sine of a right
    // angle is not quite 1 in floating point.
    const auto side = [](double v) { return static_cast<uint64_t>(std::max(0.0, std::ceil(v - 1e-6))); };
    uint64_t w = side(width * c + height * s), h = side(width * s + height * c);
    // Each side as odd or even as the page side it lies nearest along, so
    // that the two centres fall alike between pixels: a small turn and its
    // turn back then sample the page's own grid, not half a pixel off it.
    const bool upright = c >= s;
    const uint64_t other = grid == RotateGrid::between ? 1 : 0;
    if (((w ^ (upright ? width : height)) & 1) != other) ++w;
    if (((h ^ (upright ? height : width)) & 1) != other) ++h;
    *out_width = w;
    *out_height = h;
}

Bitmap rotate_bitmap(const Bitmap& page, double degrees, std::string* error, RotateGrid grid)
{
    uint64_t out_w = 0, out_h = 0;
    if (size_refused(page.width, page.height, degrees, grid, &out_w, &out_h, error)) return Bitmap();
    Bitmap out(static_cast<uint32_t>(out_w), static_cast<uint32_t>(out_h));
    const PaddedPage pad(page);
    const NearBlocks nearby = ink_blocks(pad, page.height + 2 * kMargin);
    const Walk walk(page.width, page.height, out_w, out_h, degrees);
    const int64_t dx = to_fixed(walk.c), dy = to_fixed(walk.s);
    for (uint32_t v = 0; v < out.height; ++v) {
        // Only the columns whose four samples can reach the page; the rest
        // stay paper. A margin of two pixels covers rounding; the blank
        // test's eight steps stay within the padding.
        double first = 0, last = 0;
        columns_within(walk, v, -2, page.width + 1, -2, page.height + 1, &first, &last);
        if (first > last) continue;
        const int64_t u_lo = std::max<int64_t>(0, static_cast<int64_t>(std::floor(first)) - 1);
        const int64_t u_hi = std::min<int64_t>(out.width - 1, static_cast<int64_t>(std::ceil(last)) + 1);
        if (u_lo > u_hi) continue;
        uint8_t* const out_row = out.row(v);
        const int64_t g0 = u_lo & ~int64_t{7};
        int64_t x = to_fixed(walk.x_at(static_cast<double>(g0), v));
        int64_t y = to_fixed(walk.y_at(static_cast<double>(g0), v));
        for (int64_t g = g0; g <= u_hi; g += 8, x += 8 * dx, y += 8 * dy) {
            if (!nearby.near(x, y)) continue;
            uint32_t byte = 0;
            int64_t sx = x, sy = y;
            const int64_t n = std::min<int64_t>(8, out.width - g);
            for (int64_t k = 0; k < n; ++k, sx += dx, sy += dy) {
                const int64_t ix = whole(sx), iy = whole(sy);
                const uint32_t top = PaddedPage::pair(pad.row(iy), ix);
                const uint32_t bottom = PaddedPage::pair(pad.row(iy + 1), ix);
                // Paper or ink all round needs no weights; only the pixels
                // on a stroke's edge do.
                const uint32_t four = top << 2 | bottom;
                if (four == 0) continue;
                if (four == 15) {
                    byte |= 0x80u >> k;
                    continue;
                }
                const uint32_t fx = eighth_bits(sx), fy = eighth_bits(sy);
                const uint32_t upper = (top >> 1) * (256 - fx) + (top & 1) * fx;
                const uint32_t lower = (bottom >> 1) * (256 - fx) + (bottom & 1) * fx;
                // Ink where the interpolated coverage reaches one half.
                if (upper * (256 - fy) + lower * fy >= 32768) byte |= 0x80u >> k;
            }
            out_row[g >> 3] = static_cast<uint8_t>(byte);
        }
    }
    return out;
}

Greymap rotate_grey(const Greymap& page, double degrees, std::string* error, RotateGrid grid)
{
    uint64_t out_w = 0, out_h = 0;
    if (size_refused(page.width, page.height, degrees, grid, &out_w, &out_h, error)) return Greymap();
    if (out_w * out_h > kMostColourPixels) {
        if (error)
            *error = "rotated page too large for grey (" + std::to_string(out_w) + " x " + std::to_string(out_h) +
                     ")";
        return Greymap();
    }
    Greymap out(static_cast<uint32_t>(out_w), static_cast<uint32_t>(out_h), 255);
    const Walk walk(page.width, page.height, out_w, out_h, degrees);
    const int64_t dx = to_fixed(walk.c), dy = to_fixed(walk.s);
    const int64_t w = page.width, h = page.height;
    const EvenBlocks blocks(page);
    // A sample off the page is paper.
    const auto at = [&](int64_t px, int64_t py) -> uint32_t {
        return px < 0 || py < 0 || px >= w || py >= h ? 255 : page.at(static_cast<uint32_t>(px), static_cast<uint32_t>(py));
    };
    for (uint32_t v = 0; v < out.height; ++v) {
        double first = 0, last = 0;
        columns_within(walk, v, -2, page.width + 1, -2, page.height + 1, &first, &last);
        if (first > last) continue;
        const int64_t u_lo = std::max<int64_t>(0, static_cast<int64_t>(std::floor(first)) - 1);
        const int64_t u_hi = std::min<int64_t>(out.width - 1, static_cast<int64_t>(std::ceil(last)) + 1);
        uint8_t* const out_row = out.row(v);
        const int64_t g0 = u_lo & ~int64_t{7};
        int64_t x = to_fixed(walk.x_at(static_cast<double>(g0), v));
        int64_t y = to_fixed(walk.y_at(static_cast<double>(g0), v));
        for (int64_t g = g0; g <= u_hi; g += 8, x += 8 * dx, y += 8 * dy) {
            const int64_t end = std::min<int64_t>(g + 8, out.width);
            const uint16_t even = blocks.grey(x, y);
            if (even != EvenBlocks::kMixed) {
                // The output starts white, so white needs no writing.
                if (even != 255) std::memset(out_row + g, even, static_cast<size_t>(end - g));
                continue;
            }
            int64_t sx = x, sy = y;
            for (int64_t u = g; u < end; ++u, sx += dx, sy += dy) {
                const int64_t ix = whole(sx), iy = whole(sy);
                uint32_t a, b, c, d;
                // Inside, the four samples are read without a test each;
                // the page's edge rows and columns test them.
                if (static_cast<uint64_t>(ix) < static_cast<uint64_t>(w - 1) &&
                    static_cast<uint64_t>(iy) < static_cast<uint64_t>(h - 1)) {
                    const uint8_t* p = page.row(static_cast<uint32_t>(iy)) + ix;
                    a = p[0], b = p[1], c = p[w], d = p[w + 1];
                } else {
                    a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
                }
                if (a == b && c == d && a == c) {
                    out_row[u] = static_cast<uint8_t>(a);
                    continue;
                }
                const uint32_t fx = eighth_bits(sx), fy = eighth_bits(sy);
                const uint32_t upper = a * (256 - fx) + b * fx;
                const uint32_t lower = c * (256 - fx) + d * fx;
                out_row[u] = static_cast<uint8_t>((upper * (256 - fy) + lower * fy + 32768) >> 16);
            }
        }
    }
    return out;
}
