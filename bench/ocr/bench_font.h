// A realistic font for benchmarks and kernel tests: 113 references (codes 33
// to 145, the most FontBuffer holds) whose bitmaps are drawn from pen
// strokes - bars, diagonals and bowls 2 to 4 pixels wide on a glyph box of
// 20 x 20 pixels, placed with small offsets - so that pairs of references
// overlap as the glyphs of a real font do. The ink is 14 to 24 rows high,
// as in a font rendered at size 30 (capitals and digits 23 or 24 rows). The stored features
// (extents, top_offset, zone code) are computed from each bitmap here,
// independently of the engine; the limits are those an evaluation sets.
#pragma once

#include <cmath>
#include <cstdint>

#include "ocr/ocr.h"

namespace bench_font {

constexpr int kReferences = 113;
constexpr uint8_t kFirstCode = 33;

// Deterministic, so every run measures the same font.
struct Lcg {
    uint32_t state;
    uint32_t next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int range(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<uint32_t>(hi - lo + 1)); }
};

struct Pen {
    uint32_t* rows;
    double width;
    void dot(int x, int y) const
    {
        if (x >= 0 && x < 32 && y >= 0 && y < 32) rows[y] |= 1u << x;
    }
    // A straight stroke from (x0, y0) to (x1, y1).
    void line(double x0, double y0, double x1, double y1) const
    {
        const double dx = x1 - x0, dy = y1 - y0;
        const double length2 = dx * dx + dy * dy;
        const int reach = static_cast<int>(width) + 1;
        const int left = static_cast<int>(std::fmin(x0, x1)) - reach, right = static_cast<int>(std::fmax(x0, x1)) + reach;
        const int top = static_cast<int>(std::fmin(y0, y1)) - reach, bottom = static_cast<int>(std::fmax(y0, y1)) + reach;
        for (int y = top < 0 ? 0 : top; y < 32 && y <= bottom; ++y) {
            for (int x = left < 0 ? 0 : left; x < 32 && x <= right; ++x) {
                double t = length2 == 0 ? 0 : ((x - x0) * dx + (y - y0) * dy) / length2;
                t = t < 0 ? 0 : t > 1 ? 1 : t;
                const double ex = x0 + t * dx - x, ey = y0 + t * dy - y;
                if (ex * ex + ey * ey <= width * width / 4) dot(x, y);
            }
        }
    }
    // An elliptic arc around (cx, cy) from angle a0 to a1 (degrees,
    // counter-clockwise from the right, y downward on the page).
    void arc(double cx, double cy, double rx, double ry, double a0, double a1) const
    {
        for (double a = a0; a <= a1; a += 2) {
            const double r = a * 3.14159265358979 / 180;
            const double x = cx + rx * std::cos(r), y = cy - ry * std::sin(r);
            line(x, y, x, y);
        }
    }
};

// Strokes of a glyph box from (left, top) to (right, bottom).
struct Box {
    double left, top, right, bottom;
    double mid_x() const { return (left + right) / 2; }
    double mid_y() const { return (top + bottom) / 2; }
};

constexpr int kStrokeKinds = 24;

inline void stroke(const Pen& pen, const Box& b, int kind)
{
    const double cx = b.mid_x(), cy = b.mid_y();
    const double rx = (b.right - b.left) / 2, ry = (b.bottom - b.top) / 2;
    switch (kind) {
    case 0: pen.line(b.left, b.top, b.left, b.bottom); break;              // left stem
    case 1: pen.line(b.right, b.top, b.right, b.bottom); break;            // right stem
    case 2: pen.line(cx, b.top, cx, b.bottom); break;                      // middle stem
    case 3: pen.line(b.left, b.top, b.right, b.top); break;                // top bar
    case 4: pen.line(b.left, cy, b.right, cy); break;                      // middle bar
    case 5: pen.line(b.left, b.bottom, b.right, b.bottom); break;          // base bar
    case 6: pen.line(b.left, b.top, b.right, b.bottom); break;             // falling diagonal
    case 7: pen.line(b.left, b.bottom, b.right, b.top); break;             // rising diagonal
    case 8: pen.line(b.left, b.bottom, cx, b.top); break;                  // left leg of a roof
    case 9: pen.line(cx, b.top, b.right, b.bottom); break;                 // right leg of a roof
    case 10: pen.arc(cx, cy, rx, ry, 0, 360); break;                       // ring
    case 11: pen.arc(cx, cy, rx, ry, 90, 270); break;                      // left bowl
    case 12: pen.arc(b.left, (b.top + cy) / 2, rx * 2, ry / 2, -90, 90); break;     // upper right bowl
    case 13: pen.arc(b.left, (cy + b.bottom) / 2, rx * 2, ry / 2, -90, 90); break;  // lower right bowl
    case 14: pen.arc(cx, (cy + b.bottom) / 2, rx, ry / 2, 0, 360); break;  // small lower ring
    case 15: pen.arc(cx, (b.top + cy) / 2, rx, ry / 2, 0, 360); break;     // small upper ring
    case 16: pen.arc(cx, cy, rx, ry, 30, 330); break;                      // open ring (C)
    case 17: pen.line(b.left, b.top, b.left, cy); break;                   // upper left stem
    case 18: pen.line(b.right, cy, b.right, b.bottom); break;              // lower right stem
    case 19: pen.line(cx, cy, cx, b.bottom); break;                        // lower middle stem
    case 20: pen.line(b.left, cy, b.right, b.top); break;                  // upper rising diagonal
    case 21: pen.line(b.left, cy, b.right, b.bottom); break;               // lower falling diagonal
    case 22: pen.arc(cx, b.top, rx, ry / 2, 180, 360); break;              // hook under the top
    case 23: pen.line(cx - 1, b.top - 3, cx + 1, b.top - 3); break;        // dot above
    }
}

// The bitmap of reference i (0 to 112): two to four strokes, a pen 2 to 4
// pixels wide, the box moved by up to two pixels.
inline void glyph(int i, uint32_t rows[32])
{
    for (int r = 0; r < 32; ++r) rows[r] = 0;
    Lcg lcg{static_cast<uint32_t>(0x9E3779B9u * (i + 1))};
    const int dx = lcg.range(-2, 2), dy = lcg.range(-2, 2);
    const Box box{6.0 + dx, 6.0 + dy, 25.0 + dx, 25.0 + dy};
    const Pen pen{rows, static_cast<double>(lcg.range(2, 4))};
    const int strokes = lcg.range(2, 4);
    uint32_t used = 0;
    for (int s = 0; s < strokes; ++s) {
        int kind = lcg.range(0, kStrokeKinds - 1);
        while (used & (1u << kind)) kind = (kind + 1) % kStrokeKinds;
        used |= 1u << kind;
        stroke(pen, box, kind);
    }
}

inline void extent(uint32_t v, uint8_t* leading, uint8_t* span)
{
    if (v == 0) {
        *leading = 32;
        *span = 0;
        return;
    }
    int low = 0, high = 31;
    while (!(v >> low & 1)) ++low;
    while (!(v >> high & 1)) --high;
    *leading = static_cast<uint8_t>(low);
    *span = static_cast<uint8_t>(high - low + 1);
}

// Features as the font file stores them, computed from the bitmap.
inline void describe(ReferenceRecord& r)
{
    uint32_t columns = 0, occupied = 0;
    for (int y = 0; y < 32; ++y) {
        columns |= r.bitmap[y];
        if (r.bitmap[y] != 0) occupied |= 1u << y;
    }
    uint8_t top;
    extent(columns, &r.left_margin, &r.ink_width);
    extent(occupied, &top, &r.ink_height);
    r.top_offset = static_cast<uint8_t>(4 * top);
    r.zone_low = r.zone_high = 0;
    for (int p = 0; p < 4; ++p) {
        for (int q = 0; q < 4; ++q) {
            int n = 0;
            for (int y = 8 * q; y < 8 * q + 8; ++y) n += __builtin_popcount((r.bitmap[y] >> (8 * p)) & 0xFF);
            const int cls = n <= 4 ? 2 : n <= 8 ? 0 : n <= 14 ? 1 : 3;
            r.zone_low |= static_cast<uint16_t>((cls & 1) << (4 * p + q));
            r.zone_high |= static_cast<uint16_t>((cls >> 1) << (4 * p + q));
        }
    }
}

// A fresh engine holding the font, accepted by OCR0, with the limits an
// evaluation sets (hi_error_abort 99, lo_error_abort 0).
inline bool install()
{
    ocr = OcrEngine{};
    for (int i = 0; i < kReferences; ++i) {
        ReferenceRecord& r = ocr.font.slots[i];
        r.code = static_cast<uint8_t>(kFirstCode + i);
        glyph(i, r.bitmap);
        describe(r);
        r.hi_error_abort = 99;
        r.accept_limit = 25;
        r.lo_error_abort = 0;
    }
    ocr.font.last_slot[0] = kEndMark;
    return OCR0();
}

}  // namespace bench_font
