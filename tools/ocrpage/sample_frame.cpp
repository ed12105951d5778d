// Framing samples and references alike.
#include "tools/ocrpage/sample_frame.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ocr/ocr.h"
#include "tools/ocrpage/scale.h"

namespace {

// The first frame column or row of a span of n pixels centred in the frame,
// an odd spare pixel after it; negative when the span is wider than the frame.
int32_t centred_start(int32_t n) { return (kFrameSide - n) >= 0 ? (kFrameSide - n) / 2 : -((n - kFrameSide + 1) / 2); }

// The 32 pixels of an ink row from column x on, leftmost in the highest bit
// (as the row's bytes hold them); past the row's end, none.
uint32_t row_bits(const Bitmap& ink, uint32_t y, uint32_t x)
{
    const uint8_t* row = ink.row(y);
    const uint32_t at = x >> 3;
    uint64_t word = 0;
    for (uint32_t i = 0; i < 5 && at + i < ink.stride; ++i) word |= uint64_t{row[at + i]} << (56 - 8 * i);
    return static_cast<uint32_t>((word << (x & 7)) >> 32);
}

// A frame row holds column c in bit c, the other way round.
uint32_t reversed(uint32_t v)
{
    v = (v >> 1 & 0x55555555u) | (v & 0x55555555u) << 1;
    v = (v >> 2 & 0x33333333u) | (v & 0x33333333u) << 2;
    v = (v >> 4 & 0x0F0F0F0Fu) | (v & 0x0F0F0F0Fu) << 4;
    return __builtin_bswap32(v);
}

bool is_capital_or_digit(uint8_t code) { return (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'); }

}  // namespace

SampleFrame frame_character(const Bitmap& ink, int32_t below_baseline, int32_t baseline_row)
{
    SampleFrame frame;
    const int32_t w = static_cast<int32_t>(ink.width);
    const int32_t h = static_cast<int32_t>(ink.height);
    if (w == 0 || h == 0) return frame;
    const int32_t left = centred_start(w);
    int32_t top;
    if (h > kFrameSide) {
        top = centred_start(h);
    } else {
        top = baseline_row + below_baseline - h + 1;
        top = std::clamp(top, 0, kFrameSide - h);
    }
    frame.clipped = w > kFrameSide || h > kFrameSide;
    // The columns that land in the frame, x0 to x1 - 1 of the ink.
    const int32_t x0 = std::max(0, -left);
    const int32_t x1 = std::min(w, kFrameSide - left);
    const uint32_t kept = static_cast<uint32_t>(x1 - x0);
    const uint32_t mask = kept >= 32 ? ~uint32_t{0} : ~(~uint32_t{0} >> kept);
    for (int32_t y = std::max(0, -top); y < h && top + y < kFrameSide; ++y) {
        const uint32_t bits = row_bits(ink, static_cast<uint32_t>(y), static_cast<uint32_t>(x0)) & mask;
        frame.rows[top + y] = reversed(bits) << (left + x0);
    }
    return frame;
}

SampleFrame frame_at_scale(const Bitmap& ink, int32_t below_baseline, double scale, int32_t baseline_row)
{
    if (scale == 1) return frame_character(ink, below_baseline, baseline_row);
    const int32_t scaled_below = static_cast<int32_t>(std::lround(below_baseline * scale));
    // What would be clipped off the frame is not resampled at all.
    bool cut = false;
    SampleFrame frame = frame_character(resample_centre(ink, scale, kFrameSide, &cut), scaled_below, baseline_row);
    frame.clipped = frame.clipped || cut;
    return frame;
}

FontGeometry font_geometry()
{
    FontGeometry g;
    int32_t bottoms[kFrameSide] = {};
    std::vector<double> capitals, all, digits;
    for (uint16_t slot = 0; slot < ocr.record_count; ++slot) {
        const ReferenceRecord& r = ocr_record(slot);
        int32_t first = -1, last = -1;
        for (int32_t row = 0; row < kFrameSide; ++row) {
            if (r.bitmap[row] == 0) continue;
            if (first < 0) first = row;
            last = row;
        }
        if (last < 0) continue;
        ++bottoms[last];
        const double height = last - first + 1;
        all.push_back(height);
        if (is_capital_or_digit(r.code)) capitals.push_back(height);
        if (r.code >= '0' && r.code <= '9') digits.push_back(height);
    }
    // The row most references end on, counted with the row under it where
    // round letters end: in a font of few flat letters the round ones could
    // outnumber them.
    int32_t best = -1, best_support = 0, best_own = 0;
    for (int32_t row = 0; row < kFrameSide; ++row) {
        const int32_t own = bottoms[row];
        const int32_t support = own + (row + 1 < kFrameSide ? bottoms[row + 1] : 0);
        if (own == 0) continue;
        if (support > best_support || (support == best_support && own > best_own))
            best = row, best_support = support, best_own = own;
    }
    if (best >= 0) g.baseline_row = best;
    std::vector<double>& heights = capitals.empty() ? all : capitals;
    if (!heights.empty()) {
        std::sort(heights.begin(), heights.end());
        const size_t n = heights.size();
        g.text_height = n % 2 ? heights[n / 2] : (heights[n / 2 - 1] + heights[n / 2]) / 2;
    }
    if (!digits.empty()) {
        std::sort(digits.begin(), digits.end());
        const size_t n = digits.size();
        g.digit_height = n % 2 ? digits[n / 2] : (digits[n / 2 - 1] + digits[n / 2]) / 2;
    }
    return g;
}

void centre_references()
{
    for (uint16_t slot = 0; slot < ocr.record_count; ++slot) {
        ReferenceRecord& r = ocr_record(slot);
        uint32_t columns = 0;
        for (uint32_t row : r.bitmap) columns |= row;
        if (columns == 0) continue;
        const int32_t first = __builtin_ctz(columns);
        const int32_t width = 32 - __builtin_clz(columns) - first;
        const int32_t shift = centred_start(width) - first;
        for (uint32_t& row : r.bitmap) row = shift >= 0 ? row << shift : row >> -shift;
    }
    ocr_derive_features(kAllReferences);
    ocr_derive_limits(kAllReferences);
}
