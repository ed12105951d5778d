// The fast resampling against the plain one it replaced, kept here as it
// was: characters read before and after must give the same frames bit for
// bit, so every float sum has to come out the same, not merely close.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "tests/tools/ocrpage/draw.h"
#include "tools/imageio/page_limits.h"
#include "tools/ocrpage/scale.h"

namespace {

// The plain resampling: a bit read at a time, fresh buffers, sums taken
// new pixel by new pixel.
struct PlainSpans {
    std::vector<uint32_t> first, count, offset;
    std::vector<float> weight, length;
};

void plain_spans(uint32_t m, uint32_t n, uint32_t from, uint32_t count, PlainSpans* s)
{
    s->first.assign(count, 0);
    s->count.assign(count, 0);
    s->offset.assign(count, 0);
    s->length.assign(count, 0);
    s->weight.clear();
    const double step = static_cast<double>(m) / n;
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

uint32_t plain_side(uint32_t n, double factor)
{
    return static_cast<uint32_t>(std::clamp(std::round(n * factor), 1.0, static_cast<double>(kMaxPageSide)));
}

Bitmap plain_resample_centre(const Bitmap& image, double factor, uint32_t limit, bool* cut)
{
    *cut = false;
    if (image.width == 0 || image.height == 0 || !(factor > 0) || limit == 0) return Bitmap();
    const uint32_t full_width = plain_side(image.width, factor);
    const uint32_t full_height = plain_side(image.height, factor);
    Bitmap out(std::min(full_width, limit), std::min(full_height, limit));
    *cut = out.width < full_width || out.height < full_height;
    PlainSpans xs, ys;
    plain_spans(image.width, full_width, (full_width - out.width + 1) / 2, out.width, &xs);
    plain_spans(image.height, full_height, (full_height - out.height + 1) / 2, out.height, &ys);
    const uint32_t row0 = ys.first.front();
    const uint32_t row1 = ys.first.back() + ys.count.back();
    const uint32_t column0 = xs.first.front();
    const uint32_t column1 = xs.first.back() + xs.count.back();
    std::vector<float> across(size_t{row1 - row0} * out.width, 0);
    std::vector<uint8_t> row(image.width);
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
            if (inked * 2 >= xs.length[x] * ys.length[y] - 1e-4f) out.set_ink(x, y);
        }
    }
    return out;
}

// A character-like image: noise of a random density over strokes and
// blocks, with blank margins, so that spans all ink, all blank and mixed,
// and rows with no ink at all, all come up.
Bitmap random_image(std::mt19937& random)
{
    std::uniform_int_distribution<uint32_t> side(1, 90);
    Bitmap image(side(random), side(random));
    const int kind = std::uniform_int_distribution<int>(0, 3)(random);
    const double density = std::uniform_real_distribution<double>(0, 1)(random);
    std::bernoulli_distribution ink(density);
    if (kind == 0 || kind == 3) {
        for (uint32_t y = 0; y < image.height; ++y)
            for (uint32_t x = 0; x < image.width; ++x)
                if (ink(random)) image.set_ink(x, y);
    }
    if (kind >= 1) {
        const int blocks = std::uniform_int_distribution<int>(1, 6)(random);
        for (int i = 0; i < blocks; ++i) {
            const uint32_t x = std::uniform_int_distribution<uint32_t>(0, image.width - 1)(random);
            const uint32_t y = std::uniform_int_distribution<uint32_t>(0, image.height - 1)(random);
            fill(image, x, y, std::uniform_int_distribution<uint32_t>(1, image.width)(random),
                 std::uniform_int_distribution<uint32_t>(1, image.height)(random));
        }
    }
    if (kind == 2) {
        // Blank bands across and down.
        const uint32_t y = std::uniform_int_distribution<uint32_t>(0, image.height - 1)(random);
        for (uint32_t yy = y; yy < image.height && yy < y + 5; ++yy)
            std::fill_n(image.row(yy), image.stride, 0);
    }
    return image;
}

void expect_same(const Bitmap& image, double factor, uint32_t limit)
{
    bool cut = false, plain_cut = false;
    const Bitmap fast = resample_centre(image, factor, limit, &cut);
    const Bitmap plain = plain_resample_centre(image, factor, limit, &plain_cut);
    ASSERT_EQ(fast.width, plain.width) << image.width << "x" << image.height << " at " << factor << " in " << limit;
    ASSERT_EQ(fast.height, plain.height);
    EXPECT_EQ(cut, plain_cut);
    ASSERT_EQ(fast.bits, plain.bits) << image.width << "x" << image.height << " at " << factor << " in " << limit;
}

TEST(OcrpageResample, SameAsThePlainAreaAverageOnRandomImages)
{
    std::mt19937 random(20261231);
    std::uniform_real_distribution<double> factor(0.2, 4);
    std::uniform_int_distribution<uint32_t> small_limit(1, 64);
    for (int i = 0; i < 3000; ++i) {
        const Bitmap image = random_image(random);
        const double f = factor(random);
        const uint32_t limit = i % 3 == 0 ? kMaxPageSide : small_limit(random);
        expect_same(image, f, limit);
        // The same image again, at the same factor and another: the spans
        // kept from call to call must not serve a size they were not made for.
        expect_same(image, f, limit);
        expect_same(image, factor(random), limit);
        if (HasFatalFailure()) return;
    }
}

// Factors that put span ends exactly on old pixel edges, and halves that
// sit on the tolerance, where a sum taken in another order would show;
// and factors so small that a new pixel spans more old ones than are
// looked up by pattern.
TEST(OcrpageResample, SameAsThePlainAreaAverageAtExactFactors)
{
    std::mt19937 random(7);
    for (double f : {0.05, 0.1, 0.125, 0.2, 0.25, 1.0 / 3, 0.5, 2.0 / 3, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0})
        for (int i = 0; i < 200; ++i) {
            expect_same(random_image(random), f, 32);
            expect_same(random_image(random), f, kMaxPageSide);
            if (HasFatalFailure()) return;
        }
}

}  // namespace
