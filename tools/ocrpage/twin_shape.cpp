// Twins told apart by their outlines on the page.
#include "tools/ocrpage/twin_shape.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "ocr/ocr.h"
#include "tools/ocrpage/median.h"
#include "tools/ocrpage/reading_font.h"

namespace {

// The end fill of `height` rows of a box `width` wide, whose row y spans
// from its leftmost ink to its rightmost as `span(y, &left, &right)` tells
// (false for a row without ink).
template <class Span>
double end_fill_of(int32_t width, int32_t height, Span span)
{
    if (width <= 0 || height <= 0) return 0;
    // At 32 rows this measures rows 0 to 7 and 24 to 31. Under 4 rows the quarter is 0, each row
    // counts as middle and the result is 0.
    const int32_t quarter = height / 4;
    double sum = 0;
    int rows = 0;
    for (int32_t y = 0; y < height; ++y) {
        if (y >= quarter && y < height - quarter) continue;
        int32_t left = 0, right = 0;
        // A row without ink is left out of the mean, not counted as a width of 0.
        if (!span(y, &left, &right)) continue;
        sum += static_cast<double>(right - left + 1) / width;
        ++rows;
    }
    return rows > 0 ? sum / rows : 0;
}

// The highest bit of a byte is its leftmost pixel: 0x10 in byte 1 gives column 11 for both ends.
// Whole bytes of the stride are read, so bits past the width must be clear.
bool row_span(const Bitmap& ink, int32_t y, int32_t* left, int32_t* right)
{
    const uint8_t* row = ink.row(static_cast<uint32_t>(y));
    int32_t first = -1, last = -1;
    for (uint32_t b = 0; b < ink.stride; ++b) {
        if (row[b] == 0) continue;
        const int32_t x0 = static_cast<int32_t>(b * 8);
        if (first < 0) first = x0 + std::countl_zero(row[b]);
        last = x0 + 7 - std::countr_zero(row[b]);
    }
    *left = first, *right = last;
    return first >= 0;
}

// Equal in either order, so that a "0" with twin "O" and an "O" with twin "0" make one pair,
// decided once.
struct Pair {
    uint16_t a, b;
    bool operator==(const Pair& o) const { return (a == o.a && b == o.b) || (a == o.b && b == o.a); }
};

bool has_height_twin(const CharReading& r)
{
    return r.how != HowFound::rejected && !r.noise && r.height_twin != kNoRecord;
}

// The end fill of every character read as one of the pair, lazily.
struct Fills {
    const PageReading& reading;
    std::vector<double> fill;  // < 0: not measured yet
    // Measured from the page's ink, not from the record, so a value stays good for later pairs
    // after a character has changed its reference.
    double of(size_t k)
    {
        if (fill[k] < 0) fill[k] = end_fill(character_ink(reading.layout, reading.layout.chars[k]));
        return fill[k];
    }
};

// Both medians are taken before any character is changed, so the outcome does not depend on the
// order of the characters. A later pair does see the records this one changed.
void decide_pair(PageReading* reading, const Pair& p, Fills* fills)
{
    const double ref_a = end_fill(ocr_record(p.a)), ref_b = end_fill(ocr_record(p.b));
    if (std::abs(ref_a - ref_b) < kReferencesApart) return;
    std::vector<double> of_a, of_b;
    for (size_t k = 0; k < reading->chars.size(); ++k) {
        const CharReading& r = reading->chars[k];
        if (r.how == HowFound::rejected || r.noise || (r.record != p.a && r.record != p.b)) continue;
        (r.record == p.a ? of_a : of_b).push_back(fills->of(k));
    }
    if (of_a.size() < kLeastOfEach || of_b.size() < kLeastOfEach) return;
    const double side_a = median(of_a), side_b = median(of_b);
    // A product of 0 or less means that the page's medians are level or in the opposite order to
    // the references' fills.
    if ((side_a - side_b) * (ref_a - ref_b) <= 0 || std::abs(side_a - side_b) < kLeastFillApart) return;
    for (size_t k = 0; k < reading->chars.size(); ++k) {
        CharReading& r = reading->chars[k];
        if (!has_height_twin(r) || !(Pair{r.record, r.height_twin} == p)) continue;
        const uint16_t other = r.record == p.a ? p.b : p.a;
        const double own_side = other == p.a ? side_b : side_a, other_side = other == p.a ? side_a : side_b;
        // With medians 0.70 for its own side and 0.58 for the other, a fill of 0.60 gives 0.83. A
        // height place of 0.5 brings the sum to 1.33 and the twin is taken; 0.4 gives 1.23 and the
        // reading stays. The divisor cannot be 0, as the medians were found kLeastFillApart apart.
        const double shape = (fills->of(k) - own_side) / (other_side - own_side);
        if (shape <= 0.5 || r.height_place + shape < kTogether) continue;
        // The old record becomes the twin before take_reference is given the new one, and the
        // place is mirrored to run from the new reference: 0.8 becomes 0.2.
        r.height_twin = r.record;
        r.height_place = 1 - r.height_place;
        take_reference(&r, other);
        r.by_proportions = true;
    }
}

}  // namespace

double end_fill(const Bitmap& ink)
{
    return end_fill_of(static_cast<int32_t>(ink.width), static_cast<int32_t>(ink.height),
                       [&](int32_t y, int32_t* l, int32_t* r) { return row_span(ink, y, l, r); });
}

double end_fill(const ReferenceRecord& ref)
{
    // Starting left at 32 and right at -1 lets the first inked row set both.
    int32_t top = -1, bottom = -1, left = 32, right = -1;
    for (int32_t y = 0; y < 32; ++y) {
        if (ref.bitmap[y] == 0) continue;
        if (top < 0) top = y;
        bottom = y;
        // In a reference the lowest bit is the leftmost column, the reverse of a page bitmap's
        // bytes.
        left = std::min(left, std::countr_zero(ref.bitmap[y]));
        right = std::max(right, 31 - std::countl_zero(ref.bitmap[y]));
    }
    if (top < 0) return 0;
    // The spans stay in frame columns, not box columns: end_fill_of uses only their difference.
    return end_fill_of(right - left + 1, bottom - top + 1, [&](int32_t y, int32_t* l, int32_t* r) {
        const uint32_t row = ref.bitmap[top + y];
        if (row == 0) return false;
        *l = std::countr_zero(row), *r = 31 - std::countl_zero(row);
        return true;
    });
}

void decide_twins_by_shape(PageReading* reading)
{
    std::vector<Pair> pairs;
    for (const CharReading& r : reading->chars) {
        if (!has_height_twin(r)) continue;
        const Pair p{r.record, r.height_twin};
        if (std::find(pairs.begin(), pairs.end(), p) == pairs.end()) pairs.push_back(p);
    }
    // Without a pair to decide, no character's ink is measured.
    if (pairs.empty()) return;
    Fills fills{*reading, std::vector<double>(reading->chars.size(), -1)};
    for (const Pair& p : pairs) decide_pair(reading, p, &fills);
}
