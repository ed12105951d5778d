// Area-average resampling.
#include "tools/ocrpage/scale.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <vector>

#include "tools/imageio/page_limits.h"

namespace {

// A span of no more than this many old pixels has its sums looked up.
constexpr uint32_t kTableSpan = 8;

// Where a short span's pattern lies in a row of the old image: the bytes
// at and next (next masked to 0 past the row's end), shifted left by
// `left` and right by `right` within 16 bits; its sums from sums[start].
// When all the spans' old pixels lie within 8 bytes of a row, the row is
// read into one word instead, its first byte highest, and the pattern is
// that word shifted left by `bit` and right by `drop`.
struct Lookup {
    uint32_t at, next, start;
    uint8_t next_mask, left, right;
    uint8_t bit, drop;
};

// How some of the new pixels 0 to n - 1 cover the old pixels 0 to m - 1,
// the two axes spanning the same length: the j-th of them covers old pixels
// first[j] to first[j] + count[j] - 1, with the shares weight[offset[j] + k],
// which add up to length[j] (summed in that order, from 0).
//
// Across, a new column whose span is short has the sum of its weights
// under every pattern of ink looked up: entry p of sums[lookup[j].start ...] adds
// the weights of the pixels p marks, pixel first[j] + k in bit
// count[j] - 1 - k (leftmost highest, as a row's bits lie). Each entry adds
// the pattern's last ink pixel to the entry without it, so it is the same
// float sum, in the same order, as adding the ink pixels one by one; the
// zeros of blank pixels that a plain sum adds change no float sum.
struct Spans {
    std::vector<uint32_t> first, count, offset;
    std::vector<float> weight, length;
    std::vector<Lookup> lookup;
    std::vector<float> sums;
    bool in_word = false;  // every span short, and all within bytes byte0 to byte0 + 7
    uint32_t byte0 = 0, bytes = 0;
};

// The new pixels from to from + count - 1 of n.
void make_spans(uint32_t m, uint32_t n, uint32_t from, uint32_t count, Spans* s)
{
    s->first.resize(count);
    s->count.resize(count);
    s->offset.resize(count);
    s->length.resize(count);
    s->weight.clear();
    const double step = static_cast<double>(m) / n;  // old pixels per new one
    for (uint32_t j = 0; j < count; ++j) {
        const uint32_t i = from + j;
        const double a = i * step;
        const double b = std::min<double>(m, (i + 1) * step);
        const uint32_t first = static_cast<uint32_t>(a);
        s->first[j] = first;
        s->offset[j] = static_cast<uint32_t>(s->weight.size());
        float length = 0;
        uint32_t k = first;
        for (; k < m && k < b; ++k) {
            const float w = static_cast<float>(std::min<double>(b, k + 1) - std::max<double>(a, k));
            s->weight.push_back(w);
            length += w;
        }
        s->length[j] = length;
        s->count[j] = k - first;
    }
    s->lookup.resize(count);
    s->sums.clear();
    const uint32_t stride = (m + 7) / 8;
    s->byte0 = s->first.front() >> 3;
    s->bytes = ((s->first.back() + s->count.back() + 7) >> 3) - s->byte0;
    s->in_word = s->bytes <= 8;
    for (uint32_t j = 0; j < count; ++j) {
        const uint32_t c = s->count[j];
        const uint32_t at = s->first[j] >> 3;
        const bool inside = at + 1 < stride;
        s->lookup[j] = {at, inside ? at + 1 : at, static_cast<uint32_t>(s->sums.size()),
                        static_cast<uint8_t>(inside ? 0xFF : 0), static_cast<uint8_t>(s->first[j] & 7),
                        static_cast<uint8_t>(16 - std::min(c, 16u)),
                        static_cast<uint8_t>(s->first[j] - s->byte0 * 8), static_cast<uint8_t>(64 - std::min(c, 64u))};
        if (c > kTableSpan) {
            s->in_word = false;
            continue;
        }
        s->sums.resize(s->sums.size() + (size_t{1} << c));
        const float* w = s->weight.data() + s->offset[j];
        float* sums = s->sums.data() + s->lookup[j].start;
        sums[0] = 0;
        for (uint32_t p = 1; p < (1u << c); ++p) sums[p] = sums[p & (p - 1)] + w[c - 1 - std::countr_zero(p)];
    }
}

// The spans of the last few sizes asked for: the characters of a page come
// in a few sizes, so most calls find theirs made.
class SpanCache {
public:
    // Those of one size; `keep` (an earlier answer) is not replaced.
    const Spans& get(uint32_t m, uint32_t n, uint32_t from, uint32_t count, const Spans* keep = nullptr)
    {
        const Key key {m, n, from, count};
        for (uint32_t i = 0; i < kEntries; ++i)
            if (keys_[i] == key) return spans_[i];
        if (&spans_[next_] == keep) next_ = (next_ + 1) % kEntries;
        const uint32_t i = next_;
        next_ = (next_ + 1) % kEntries;
        keys_[i] = Key {};  // unmade, should making throw
        make_spans(m, n, from, count, &spans_[i]);
        keys_[i] = key;
        return spans_[i];
    }

private:
    struct Key {
        uint32_t m = 0, n = 0, from = 0, count = 0;  // count 0: no spans
        bool operator==(const Key&) const = default;
    };
    static constexpr uint32_t kEntries = 32;
    std::array<Key, kEntries> keys_ {};
    std::array<Spans, kEntries> spans_;
    uint32_t next_ = 0;
};

// A side of n pixels at `factor`: at least one pixel, and no more than the
// largest page side.
uint32_t scaled_side(uint32_t n, double factor)
{
    return static_cast<uint32_t>(std::clamp(std::round(n * factor), 1.0, static_cast<double>(kMaxPageSide)));
}

// The bits of a short span's pixels in a row, leftmost highest.
uint32_t pattern_at(const uint8_t* row, const Lookup& l)
{
    const uint32_t pair = (uint32_t{row[l.at]} << 8 | (row[l.next] & l.next_mask)) << l.left;
    return (pair & 0xFFFF) >> l.right;
}

// The new columns' shares of ink in one old row; false when the row has no
// ink under them.
bool average_across(const uint8_t* row, const Spans& xs, uint32_t width, float* out)
{
    if (xs.in_word) {
        uint64_t word = 0;
        for (uint32_t i = 0; i < xs.bytes; ++i) word |= uint64_t{row[xs.byte0 + i]} << (56 - 8 * i);
        if (word == 0) {
            std::fill_n(out, width, 0.0f);
            return false;
        }
        for (uint32_t x = 0; x < width; ++x) {
            const Lookup& l = xs.lookup[x];
            out[x] = xs.sums[l.start + ((word << l.bit) >> l.drop)];
        }
        return true;
    }
    uint32_t any = 0;
    for (uint32_t x = 0; x < width; ++x) {
        const uint32_t count = xs.count[x];
        if (count <= kTableSpan) {
            const Lookup& l = xs.lookup[x];
            const uint32_t p = pattern_at(row, l);
            any |= p;
            out[x] = xs.sums[l.start + p];
            continue;
        }
        const float* w = xs.weight.data() + xs.offset[x];
        float sum = 0;
        for (uint32_t k = 0; k < count; ++k) {
            const uint32_t column = xs.first[x] + k;
            if ((row[column >> 3] >> (7 - (column & 7))) & 1) {
                sum += w[k];
                any = 1;
            }
        }
        out[x] = sum;
    }
    return any != 0;
}

}  // namespace

// Separable: each old row is first averaged across into the new columns,
// then the new rows average those down. Only the kept new pixels and the
// old rows and columns under them are worked out. The spans and buffers are
// kept from call to call: a page resamples thousands of characters. Every
// new pixel's sums run over its old pixels in the same order, from the
// same start, as a pixel-by-pixel sum would.
Bitmap resample_centre(const Bitmap& image, double factor, uint32_t limit, bool* cut)
{
    *cut = false;
    if (image.width == 0 || image.height == 0 || !(factor > 0) || limit == 0) return Bitmap();
    const uint32_t full_width = scaled_side(image.width, factor);
    const uint32_t full_height = scaled_side(image.height, factor);
    Bitmap out(std::min(full_width, limit), std::min(full_height, limit));
    *cut = out.width < full_width || out.height < full_height;
    const uint32_t width = out.width;
    // Rows of the work are padded to whole groups of 8 new columns, which the
    // loops below take at once; the padding's sums are 0 and its ink none.
    const uint32_t padded = (width + 7) & ~7u;
    static SpanCache cache;
    static std::vector<float> across;   // old rows under the kept ones x padded columns
    static std::vector<uint8_t> blank;  // of those rows, the ones with no ink under the kept columns
    static std::vector<float> inked, need;
    const Spans& xs = cache.get(image.width, full_width, (full_width - width + 1) / 2, width);
    const Spans& ys = cache.get(image.height, full_height, (full_height - out.height + 1) / 2, out.height, &xs);
    const uint32_t row0 = ys.first.front();
    const uint32_t row1 = ys.first.back() + ys.count.back();
    const uint32_t byte0 = xs.first.front() >> 3;
    const uint32_t byte1 = (xs.first.back() + xs.count.back() + 7) >> 3;
    if (across.size() < size_t{row1 - row0} * padded) across.resize(size_t{row1 - row0} * padded);
    if (blank.size() < row1 - row0) blank.resize(row1 - row0);
    if (inked.size() < padded) {
        inked.resize(padded);
        need.resize(padded);
    }
    for (uint32_t y = row0; y < row1; ++y) {
        float* a = across.data() + size_t{y - row0} * padded;
        // A row the same as the one above under the kept columns (a
        // stroke's straight edge) has the same sums.
        if (y > row0 && std::equal(image.row(y) + byte0, image.row(y) + byte1, image.row(y - 1) + byte0)) {
            std::copy_n(a - padded, padded, a);
            blank[y - row0] = blank[y - row0 - 1];
            continue;
        }
        blank[y - row0] = !average_across(image.row(y), xs, width, a);
        std::fill(a + width, a + padded, 0.0f);
    }
    for (uint32_t y = 0; y < out.height; ++y) {
        const float* w = ys.weight.data() + ys.offset[y];
        const float length = ys.length[y];
        std::fill_n(inked.data(), padded, 0.0f);
        // A row with no ink adds w * 0 = 0 to every sum, which changes none.
        for (uint32_t k = 0; k < ys.count[y]; ++k) {
            const uint32_t r = ys.first[y] + k - row0;
            if (blank[r]) continue;
            const float* a = across.data() + size_t{r} * padded;
            const float wk = w[k];
            for (uint32_t x = 0; x < padded; ++x) inked[x] += wk * a[x];
        }
        // A small tolerance, so that exactly half counts as half. The
        // padding needs more than any sum, so it stays blank.
        for (uint32_t x = 0; x < width; ++x) need[x] = xs.length[x] * length - 1e-4f;
        std::fill(need.data() + width, need.data() + padded, HUGE_VALF);
        uint8_t* bits = out.row(y);
        for (uint32_t x = 0; x < width; x += 8) {
            uint32_t eight = 0;
            for (uint32_t j = 0; j < 8; ++j) eight |= uint32_t{inked[x + j] * 2 >= need[x + j]} << (7 - j);
            bits[x >> 3] = static_cast<uint8_t>(eight);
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
