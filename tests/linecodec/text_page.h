// A synthetic page that codes like printed text: lines of glyph-like blobs
// (stems, bars, bowls, diagonals, ascenders and descenders) in words, with
// rules, ruled boxes, bands of full black rows and full white rows between.
// Deterministic for a seed; shared by the tests and the benchmark.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

struct TextPage {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t row_bytes = 0;
    std::vector<uint8_t> pixels;  // rows of row_bytes, bit 7 leftmost, set bits black

    uint8_t* row(uint32_t y) { return pixels.data() + size_t(row_bytes) * y; }
    const uint8_t* row(uint32_t y) const { return pixels.data() + size_t(row_bytes) * y; }
    bool pixel(uint32_t x, uint32_t y) const { return row(y)[x >> 3] & (0x80 >> (x & 7)); }

    // Black pixels [x0, x1) of rows [y0, y1), clipped to the page.
    void fill(int64_t x0, int64_t x1, int64_t y0, int64_t y1) {
        if (x0 < 0) x0 = 0;
        if (y0 < 0) y0 = 0;
        if (x1 > width) x1 = width;
        if (y1 > height) y1 = height;
        for (int64_t y = y0; y < y1; ++y)
            for (int64_t x = x0; x < x1; ++x) row(uint32_t(y))[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
};

namespace text_page_detail {

inline int uniform(std::mt19937& rng, int lo, int hi) {  // lo..hi inclusive
    return lo + int(rng() % uint32_t(hi - lo + 1));
}

// One glyph in the box [x, x + w) x [top, bottom), strokes `t` thick.
inline void glyph(TextPage& page, std::mt19937& rng, int x, int w, int top, int bottom, int t) {
    const int shape = uniform(rng, 0, 7);
    const int mid = (top + bottom) / 2;
    switch (shape) {
        case 0:  // bowl, as o, d, b
            page.fill(x, x + t, top, bottom);
            page.fill(x + w - t, x + w, top, bottom);
            page.fill(x, x + w, top, top + t);
            page.fill(x, x + w, bottom - t, bottom);
            break;
        case 1:  // stem with a bar, as l, t, f
            page.fill(x + w / 2 - t / 2, x + w / 2 - t / 2 + t, top, bottom);
            page.fill(x, x + w, mid, mid + t);
            break;
        case 2:  // two stems and a shoulder, as n, h, u
            page.fill(x, x + t, top, bottom);
            page.fill(x + w - t, x + w, top, bottom);
            page.fill(x, x + w, top, top + t);
            break;
        case 3:  // three bars, as e, s, z
            page.fill(x, x + w, top, top + t);
            page.fill(x, x + w, mid, mid + t);
            page.fill(x, x + w, bottom - t, bottom);
            page.fill(x, x + t, top, mid);
            page.fill(x + w - t, x + w, mid, bottom);
            break;
        case 4:  // diagonals, as v, x, y
            for (int y = top; y < bottom; ++y) {
                const int dx = (y - top) * (w - t) / (bottom - top);
                page.fill(x + dx, x + dx + t, y, y + 1);
                page.fill(x + w - t - dx, x + w - dx, y, y + 1);
            }
            break;
        case 5:  // three stems, as m, w
            page.fill(x, x + t, top, bottom);
            page.fill(x + w / 2 - t / 2, x + w / 2 - t / 2 + t, top, bottom);
            page.fill(x + w - t, x + w, top, bottom);
            page.fill(x, x + w, top, top + t);
            break;
        case 6:  // stem and bowl half, as r, c
            page.fill(x, x + t, top, bottom);
            page.fill(x, x + w, top, top + t);
            page.fill(x, x + w, bottom - t, bottom);
            break;
        default:  // dot and stem, as i, j
            page.fill(x, x + t, top - 2 * t, top - t);
            page.fill(x, x + t, top, bottom);
            break;
    }
}

inline void text_line(TextPage& page, std::mt19937& rng, int y, int left, int right) {
    const int x_height = 14;
    int x = left;
    while (x < right) {
        const int glyphs = uniform(rng, 2, 9);
        for (int g = 0; g < glyphs && x < right; ++g) {
            const int w = uniform(rng, 7, 16);
            const int t = uniform(rng, 2, 3);
            int top = y + 8;
            int bottom = top + x_height;
            if (uniform(rng, 0, 9) < 3) top -= 8;      // ascender
            if (uniform(rng, 0, 9) < 1) bottom += 6;   // descender
            glyph(page, rng, x, x + w > right ? right - x : w, top, bottom, t);
            x += w + uniform(rng, 2, 3);
        }
        x += uniform(rng, 8, 14);
    }
}

}  // namespace text_page_detail

inline TextPage make_text_page(uint32_t width, uint32_t height, uint32_t seed) {
    using namespace text_page_detail;
    TextPage page;
    page.width = width;
    page.height = height;
    page.row_bytes = (width + 7) / 8;
    page.pixels.assign(size_t(page.row_bytes) * height, 0);
    std::mt19937 rng(seed);
    const int w = int(width);
    int y = 30;
    for (int block = 0; y < int(height); ++block) {
        switch (block % 12) {
            case 2:  // a rule across the text column
                page.fill(60, w - 40, y + 4, y + 4 + uniform(rng, 2, 4));
                y += 14;
                break;
            case 8: {  // a ruled box, as a table: frame and column lines, text inside
                const int h = 70;
                page.fill(50, w - 30, y, y + 3);
                page.fill(50, w - 30, y + h - 3, y + h);
                page.fill(50, 53, y, y + h);
                page.fill(w - 33, w - 30, y, y + h);
                for (int c = 1; c < 4; ++c) page.fill(50 + c * (w - 80) / 4, 52 + c * (w - 80) / 4, y, y + h);
                text_line(page, rng, y + 6, 60, w - 40);
                text_line(page, rng, y + 36, 60, w - 40);
                y += h + 10;
                break;
            }
            case 5:  // a band of full black rows, white rows around it
                page.fill(0, w, y + 6, y + 9);
                y += 16;
                break;
            case 6:  // a line that runs to the page's last column
                text_line(page, rng, y, 60, w);
                y += 30;
                break;
            default:
                text_line(page, rng, y, 60, w - 40);
                y += 30;
                break;
        }
    }
    return page;
}
