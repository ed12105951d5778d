// A page read character by character.
#include "tools/ocrpage/page_reading.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "ocr/engine.h"
#include "ocr/ocr.h"

#include "tools/ocrpage/broken.h"
#include "tools/ocrpage/char_kinds.h"
#include "tools/ocrpage/dots.h"
#include "tools/ocrpage/flat_marks.h"
#include "tools/ocrpage/grey_frame.h"
#include "tools/ocrpage/line_scale.h"
#include "tools/ocrpage/look_alikes.h"
#include "tools/ocrpage/median.h"
#include "tools/ocrpage/mrz.h"
#include "tools/ocrpage/noise.h"
#include "tools/ocrpage/scale.h"
#include "tools/ocrpage/twin_depth.h"
#include "tools/ocrpage/twin_shape.h"
#include "tools/ocrpage/twins.h"

namespace {

// Small print on a grey page is framed from the grey (grey_frame.h); the
// memo of frames keeps only what is framed from the cut.
bool framed_from_grey(const PageLayout& layout, const PageChar& c, double scale)
{
    return scale >= kLeastGreyScale && layout.grey.grey != nullptr && !c.split;
}

}  // namespace

SampleFrame frame_page_character(const PageLayout& layout, int32_t baseline, const PageChar& c,
                                 double scale, int32_t baseline_row)
{
    const Bitmap ink = character_ink(layout, c);
    const int32_t below = c.box.y1 - 1 - baseline;
    if (framed_from_grey(layout, c, scale)) {
        double offset = 0;
        const Bitmap enlarged =
            enlarged_from_grey(*layout.grey.grey, c.box, ink, scale, layout.grey.thin_strokes, &offset);
        if (enlarged.width > 0)
            return frame_character(enlarged, static_cast<int32_t>(std::lround(below * scale + offset)), baseline_row);
    }
    return frame_at_scale(ink, below, scale, baseline_row);
}

SampleFrame frame_on_its_line(const PageLayout& layout, const PageLine& line, const PageChar& c, double scale,
                              int32_t baseline_row)
{
    const int32_t under = baseline_under(line, line.baseline, (c.box.x0 + c.box.x1) / 2.0);
    return frame_page_character(layout, under, c, scale, baseline_row);
}

namespace {

// frame_on_its_line of a character of the reading's layout, as it was
// framed before when it was.
SampleFrame frame_kept_on_its_line(PageReading* reading, const PageLine& line, const PageChar& c, double scale,
                                   int32_t baseline_row)
{
    const int32_t under = baseline_under(line, line.baseline, (c.box.x0 + c.box.x1) / 2.0);
    if (framed_from_grey(reading->layout, c, scale))
        return frame_page_character(reading->layout, under, c, scale, baseline_row);
    return frame_kept(&reading->frames, character_ink(reading->layout, c), c.box.y1 - 1 - under, scale,
                      baseline_row);
}

// The ink that the page's characters to be enlarged (their line's scale
// over 1) keep, enlarged from the grey midway, against their grey's.
GreyInk grey_ink_of_small_print(const PageLayout& layout, const std::vector<double>& heights, const FontGeometry& font)
{
    GreyInk page;
    if (layout.grey.grey == nullptr) return page;
    for (size_t l = 0; l < layout.lines.size(); ++l) {
        const double scale = scale_for(heights[l], font.text_height);
        if (!(scale >= kLeastGreyScale)) continue;
        const PageLine& line = layout.lines[l];
        for (uint32_t i = 0; i < line.char_count; ++i) {
            const PageChar& c = layout.chars[line.first_char + i];
            if (c.split) continue;
            double offset = 0;
            GreyInk ink;
            enlarged_from_grey(*layout.grey.grey, c.box, character_ink(layout, c), scale, false, &offset, &ink);
            page.midway += ink.midway;
            page.held += ink.held;
        }
    }
    return page;
}

// Calls visit(line, i, its character, its reading) for every character of
// every line.
template <class Visit>
void for_each_character(PageReading* reading, Visit visit)
{
    const PageLayout& layout = reading->layout;
    for (const PageLine& line : layout.lines)
        for (uint32_t i = 0; i < line.char_count; ++i)
            visit(line, i, layout.chars[line.first_char + i], reading->chars[line.first_char + i]);
}

// The baseline of a line: its row at the line's left edge and its slope.
struct Baseline {
    int32_t row;
    double slope;
    bool operator==(const Baseline&) const = default;
};

void read_line(const PageLayout& layout, const PageLine& line, double scale, Baseline baseline,
               const FontGeometry& font, const ReadOptions& options, FrameMemo* frames, CharReading* out)
{
    PageLine tilted = line;
    tilted.slope = baseline.slope;
    Bitmap ink;
    for (uint32_t i = 0; i < line.char_count; ++i) {
        const PageChar& c = layout.chars[line.first_char + i];
        const int32_t under = baseline_under(tilted, baseline.row, (c.box.x0 + c.box.x1) / 2.0);
        if (framed_from_grey(layout, c, scale)) {
            out[i] = read_frame(frame_page_character(layout, under, c, scale, font.baseline_row), options.reject_above);
        } else {
            character_ink_into(layout, c, &ink);
            out[i] = read_character_kept(frames, ink, c.box.y1 - 1 - under, scale, font.baseline_row,
                                         options.reject_above);
        }
        out[i].scale = scale;
    }
}

// A character's height as its frame holds it, in page rows: small print
// framed from the grey, to the part of a row, where the cut's box holds
// the rows its edges' light pixels add. 0 for a character framed from the
// cut.
double grey_framed_height(const PageLayout& layout, const PageChar& c, double scale)
{
    if (!framed_from_grey(layout, c, scale)) return 0;
    double offset = 0;
    const Bitmap enlarged = enlarged_from_grey(*layout.grey.grey, c.box, character_ink(layout, c), scale,
                                               layout.grey.thin_strokes, &offset);
    return enlarged.height / scale;
}

double framed_height(const PageLayout& layout, const PageChar& c, double scale)
{
    const double grey = grey_framed_height(layout, c, scale);
    return grey > 0 ? grey : c.box.height();
}

// What the references a reading accepted at a fair size tell: the scale (the
// median of their ink height over the character's) and the baseline (the
// median of where each one's bottom row puts it, and the median slope
// between those places three advances or more apart). It compares like with
// like, where the layout could not: in some faces digits stand taller than
// capitals, and marks that sit above the baseline can outnumber letters.
struct Told {
    double scale = 0;
    double baseline = 0;  // at the line's left edge
    double slope = 0;
};

Told tell(const PageLayout& layout, const PageLine& line, const CharReading* readings, double text_height,
          int32_t font_baseline_row)
{
    std::vector<double> ratios, places, xs;
    for (uint32_t i = 0; i < line.char_count; ++i) {
        const CharReading& r = readings[i];
        const PageChar& c = layout.chars[line.first_char + i];
        if (r.how != HowFound::accepted || c.box.height() * 2 < text_height) continue;
        const ReferenceRecord& ref = ocr_record(r.record);
        if (ref.ink_height == 0) continue;
        const double ratio = ref.ink_height / framed_height(layout, c, r.scale);
        ratios.push_back(ratio);
        const int32_t ref_bottom = ref.top_offset / 4 + ref.ink_height - 1;
        // Where this character puts the baseline under its centre.
        places.push_back(c.box.y1 - 1 - (ref_bottom - font_baseline_row) / ratio);
        xs.push_back((c.box.x0 + c.box.x1) / 2.0 - line.box.x0);
    }
    Told told;
    if (ratios.size() < 2) return told;
    told.scale = median(ratios);
    told.slope = line.slope;
    std::vector<double> slopes;
    const size_t step = places.size() / 150 + 1;
    for (size_t i = 0; i < places.size(); i += step)
        for (size_t j = i + step; j < places.size(); j += step)
            if (xs[j] - xs[i] >= 3 * line.advance) slopes.push_back((places[j] - places[i]) / (xs[j] - xs[i]));
    if (slopes.size() >= 10) told.slope = std::clamp(median(slopes), -0.02, 0.02);
    std::vector<double> at_left;
    for (size_t i = 0; i < places.size(); ++i) at_left.push_back(places[i] - told.slope * xs[i]);
    told.baseline = median(at_left);
    return told;
}

// Whether every character of a line was accepted well within its limit
// (under two thirds of it): such a line is read at the right scale.
bool read_well(const CharReading* readings, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        if (near_its_limit(readings[i])) return false;
    return true;
}

// Of a line's text height: how much lower than its baseline the bottoms
// of its full-height characters end when the baseline stands on marks.
constexpr double kLowerFullHeightBottom = 0.1;

// The row a line's full-height characters (of 0.9 of its text height and
// more) most often end on, as on a level line at its left edge; -1 where
// it has none.
int32_t full_height_bottom(const PageLayout& layout, const PageLine& line, double text_height)
{
    static std::vector<int32_t> bottoms;
    bottoms.clear();
    for (uint32_t i = 0; i < line.char_count; ++i) {
        const Box& b = layout.chars[line.first_char + i].box;
        if (b.height() < 0.9 * text_height) continue;
        const double centre = (b.x0 + b.x1) / 2.0;
        bottoms.push_back(static_cast<int32_t>(std::lround(b.y1 - 1 - line.slope * (centre - line.box.x0))));
    }
    std::sort(bottoms.begin(), bottoms.end());
    int32_t mode = -1;
    size_t most = 0;
    for (size_t i = 0; i < bottoms.size();) {
        size_t j = i;
        while (j < bottoms.size() && bottoms[j] == bottoms[i]) ++j;
        if (j - i > most) mode = bottoms[i], most = j - i;
        i = j;
    }
    return mode;
}

// Whether a good share of a line's full-height characters (a quarter as
// many as its capitals, or more) were read as digits.
bool tall_digits(const PageLayout& layout, const PageLine& line, const CharReading* readings, double text_height)
{
    int digits = 0, capitals = 0;
    for (uint32_t i = 0; i < line.char_count; ++i) {
        const CharReading& r = readings[i];
        if (r.how == HowFound::rejected || layout.chars[line.first_char + i].box.height() < 0.9 * text_height) continue;
        digits += r.code >= '0' && r.code <= '9';
        capitals += r.code >= 'A' && r.code <= 'Z';
    }
    return digits * 3 >= capitals && digits > 0;
}

// How well a reading of a line went: each character accepted counts
// kAcceptedWorth, less the sum of errors. A reading that leaves one more
// character unaccepted but covers all the others far better is the one at
// the right scale: counting acceptances first kept a line of digits framed
// as capitals because it accepted them so.
constexpr int64_t kAcceptedWorth = 16;

struct Quality {
    uint32_t accepted = 0;
    uint32_t errors = 0;
    bool better_than(const Quality& o) const
    {
        const int64_t mine = int64_t{accepted} * kAcceptedWorth - errors;
        const int64_t theirs = int64_t{o.accepted} * kAcceptedWorth - o.errors;
        return mine != theirs ? mine > theirs : accepted > o.accepted;
    }
};

Quality quality_of(const CharReading* r, uint32_t n)
{
    Quality q;
    for (uint32_t i = 0; i < n; ++i) {
        q.accepted += r[i].how == HowFound::accepted;
        q.errors += r[i].error;
    }
    return q;
}

// The characters' heights on the page against their references' ink
// heights, for a least-squares fit: page rows = a x reference rows + b.
struct HeightPoints {
    std::vector<std::pair<double, double>> points;  // (reference rows, page rows)
    std::vector<uint8_t> codes;                     // each point's code

    void add(const HeightPoints& o)
    {
        points.insert(points.end(), o.points.begin(), o.points.end());
        codes.insert(codes.end(), o.codes.begin(), o.codes.end());
    }
    double mean_square_miss(const HeightFit& f) const
    {
        double sum = 0;
        for (const auto& [x, y] : points) sum += (y - f.predict_rows(x)) * (y - f.predict_rows(x));
        return points.empty() ? 0 : sum / static_cast<double>(points.size());
    }
    // Fitted once; then without a code that the fit misses on the same side
    // by far at every instance (a filler of another cut than the font's,
    // "<" printed flatter, does not grow with the size as the letters do,
    // and where it is many it bends the fit through itself); then again
    // without the single points that fit misses by far.
    HeightFit fit() const
    {
        const HeightFit first = least_squares(-1);
        if (!(first.rows_per_font_pixel > 0)) return first;
        const HeightPoints kept = without_a_code_apart(first);
        if (kept.points.size() != points.size()) {
            const HeightFit again = kept.fit_points();
            if (again.rows_per_font_pixel > 0) return again;
        }
        return fit_points();
    }

    HeightFit fit_points() const
    {
        const HeightFit first = least_squares(-1);
        if (!(first.rows_per_font_pixel > 0)) return first;
        const double far = std::max(kFarMiss, kFarMisses * std::sqrt(mean_square_miss(first)));
        const HeightFit second = least_squares(far, &first);
        return second.rows_per_font_pixel > 0 ? second : first;
    }

private:
    static constexpr double kFarMiss = 1.5;
    static constexpr double kFarMisses = 2.5;
    static constexpr double kCodeApart = 2;
    static constexpr int kLeastCodePoints = 3;

    // The points but those of the code that `f` misses most on one side,
    // by more than kCodeApart on average and by more than a row at each of
    // at least kLeastCodePoints instances.
    HeightPoints without_a_code_apart(const HeightFit& f) const
    {
        double sum[256] = {};
        int count[256] = {}, same_side[256] = {};
        for (size_t i = 0; i < points.size(); ++i) {
            const double miss = points[i].second - f.predict_rows(points[i].first);
            sum[codes[i]] += miss;
            ++count[codes[i]];
            same_side[codes[i]] += miss > 1 ? 1 : miss < -1 ? -1 : 0;
        }
        int worst = -1;
        double worst_miss = kCodeApart;
        for (int c = 0; c < 256; ++c) {
            if (count[c] < kLeastCodePoints || std::abs(same_side[c]) != count[c]) continue;
            const double mean = std::abs(sum[c] / count[c]);
            if (mean > worst_miss) worst = c, worst_miss = mean;
        }
        HeightPoints out;
        for (size_t i = 0; i < points.size(); ++i)
            if (codes[i] != worst) out.points.push_back(points[i]), out.codes.push_back(codes[i]);
        return out;
    }

    // No fit from a few characters, or from references whose heights lie
    // within a pixel of each other. With `from`, only the points it misses
    // by at most `far` count.
    HeightFit least_squares(double far, const HeightFit* from = nullptr) const
    {
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (const auto& [x, y] : points) {
            if (from != nullptr && std::abs(y - from->predict_rows(x)) > far) continue;
            n += 1, sx += x, sy += y, sxx += x * x, sxy += x * y;
        }
        HeightFit f;
        const double spread = n * sxx - sx * sx;
        if (n < 6 || spread < n * n) return f;
        f.rows_per_font_pixel = (n * sxy - sx * sy) / spread;
        f.added = (sy - f.rows_per_font_pixel * sx) / n;
        if (!(f.rows_per_font_pixel > 0)) f = HeightFit{};
        return f;
    }
};

// On a page strewn with specks (more dropped as specks than it has
// characters: salt and pepper), a speck that touches a character's top or
// bottom stands it a row taller, enough to make an "O" a "0". There a
// character's height is taken over its rows of two ink pixels or more:
// the speck adds a row of one, while a character's own top and bottom rows
// hold a stroke's width.
constexpr int32_t kMostSteadyRows = 512;
constexpr uint16_t kSteadyRowPixels = 2;

int32_t steady_height(const PageLayout& layout, const PageChar& c)
{
    const int32_t h = c.box.height();
    if (layout.specks <= layout.chars.size() || h <= 2 || h > kMostSteadyRows) return h;
    std::array<uint16_t, kMostSteadyRows> pixels;
    std::fill(pixels.begin(), pixels.begin() + h, 0);
    const PageInk& ink = layout.ink;
    for (uint32_t p = 0; p < c.part_count; ++p)
        for_runs_in(ink, ink.components[layout.parts[c.first_part + p]], c.box, [&](const InkRun& r) {
            const int32_t a = std::max(r.x0, c.box.x0), b = std::min(r.x1, c.box.x1);
            if (a < b) pixels[static_cast<size_t>(r.y - c.box.y0)] += static_cast<uint16_t>(b - a);
        });
    int32_t top = 0, bottom = h - 1;
    while (top < bottom && pixels[static_cast<size_t>(top)] < kSteadyRowPixels) ++top;
    while (bottom > top && pixels[static_cast<size_t>(bottom)] < kSteadyRowPixels) --bottom;
    return bottom - top + 1;
}

// A character's height on the page. On a page of strokes thinner than a
// pixel (grey_frame.h) the cut that holds them stands a round letter a row
// taller than a flat one (an "8" as tall as the font's "$"), and small
// print there is measured on the grey as it is framed, to the part of a
// row. Elsewhere the cut's own height serves better: cut midway, a crisp
// round letter loses its overshoot rows.
double page_height(const PageLayout& layout, const PageChar& c, double scale)
{
    const double grey = layout.grey.thin_strokes ? grey_framed_height(layout, c, scale) : 0;
    return grey > 0 ? grey : steady_height(layout, c);
}

// A line's characters read that have no twins and that the reference read
// covers within its accept limit, both sides.
HeightPoints height_points(const PageLayout& layout, const PageLine& line, double text_height, TwinTable* twins,
                           const CharReading* readings)
{
    const uint16_t* none = nullptr;
    HeightPoints s;
    for (uint32_t i = 0; i < line.char_count; ++i) {
        const CharReading& r = readings[i];
        if (r.how == HowFound::rejected || twins_of(twins, r.record, &none) != 0) continue;
        const ReferenceRecord& ref = ocr_record(r.record);
        const Box& b = layout.chars[line.first_char + i].box;
        const double x = ref.ink_height, y = page_height(layout, layout.chars[line.first_char + i], r.scale);
        if (r.total > ref.accept_limit || b.height() * 2 < text_height || x == 0) continue;
        s.points.push_back({x, y});
        s.codes.push_back(ref.code);
    }
    return s;
}

// How much worse (in rows, root mean square) the page's fit may meet a
// line's heights than the line's own and still serve it.
constexpr double kFitSlack = 0.5;

// Characters read as a reference that has twins in the font are decided
// between them by their height on the page, as the line's other characters
// (or the page's, when the line's cannot) tell what each reference's height
// comes to there.
// Twins that differ at the foot only are decided first, by their depth under
// the baseline (twin_depth.h).

// A line of digits framed at the capitals' scale can read whole as the
// capitals they pass for ("8805" as "BB05"), every character accepted, and
// no measure of the line alone tells. The page does: its lines of one face
// read at one scale. A line read more than kOffScale from the scale of the
// page's long lines is read at that scale too, and takes that reading when
// it covers the line better.
constexpr double kOffScale = 0.04;
constexpr uint32_t kLongLine = 8;

void read_off_scale_lines_at_the_pages(const FontGeometry& font, const ReadOptions& options, PageReading* reading)
{
    PageLayout& layout = reading->layout;
    std::vector<double> scales;
    for (size_t l = 0; l < layout.lines.size(); ++l)
        if (layout.lines[l].char_count >= kLongLine && reading->lines[l].scale > 0)
            scales.push_back(reading->lines[l].scale);
    if (scales.size() < 3) return;
    const double page_scale = median(scales);
    std::vector<CharReading> other;
    for (size_t l = 0; l < layout.lines.size(); ++l) {
        PageLine& line = layout.lines[l];
        LineReading& lr = reading->lines[l];
        if (line.char_count < kLongLine || std::abs(lr.scale - page_scale) <= kOffScale * page_scale) continue;
        if (options.lines != nullptr && (l >= options.lines->size() || !(*options.lines)[l])) continue;
        CharReading* out = reading->chars.data() + line.first_char;
        other.resize(line.char_count);
        read_line(layout, line, page_scale, {line.baseline, line.slope}, font, options, &reading->frames,
                  other.data());
        if (!quality_of(other.data(), line.char_count).better_than(quality_of(out, line.char_count))) continue;
        std::copy(other.begin(), other.end(), out);
        lr.scale = page_scale;
    }
}

// The fit of heights that decided a line's twins, and the rows by which
// it misses the line's characters (root mean square).
struct LineFit {
    HeightFit fit;
    double miss = 0;
};

void decide_twins(PageReading* reading, const std::vector<double>& heights, int32_t baseline_row,
                  std::vector<LineFit>* fits)
{
    const PageLayout& layout = reading->layout;
    std::vector<HeightPoints> sums;
    HeightPoints page;
    for (size_t l = 0; l < layout.lines.size(); ++l) {
        sums.push_back(height_points(layout, layout.lines[l], heights[l], &reading->twins,
                                   reading->chars.data() + layout.lines[l].first_char));
        page.add(sums.back());
    }
    const HeightFit page_fit = page.fit();
    for (size_t l = 0; l < layout.lines.size(); ++l) {
        const PageLine& line = layout.lines[l];
        // A line's own fit, from its few characters of nearly one height,
        // is steep or flat by a pixel's noise; the page's serves every line
        // that it fits nearly as well (all but another face or size).
        HeightFit fit = sums[l].fit();
        if (page_fit.rows_per_font_pixel > 0 &&
            (!(fit.rows_per_font_pixel > 0) ||
             std::sqrt(sums[l].mean_square_miss(page_fit)) <= std::sqrt(sums[l].mean_square_miss(fit)) + kFitSlack))
            fit = page_fit;
        fits->push_back({fit, std::sqrt(sums[l].mean_square_miss(fit))});
        const DepthFit depth = line_depth_fit(reading, line, baseline_row);
        for (uint32_t i = 0; i < line.char_count; ++i) {
            CharReading& r = reading->chars[line.first_char + i];
            if (r.how == HowFound::rejected) continue;
            const PageChar& c = layout.chars[line.first_char + i];
            const double height = page_height(layout, c, r.scale);
            uint16_t slot = foot_twin_by_depth(reading, line, i, depth, baseline_row);
            if (fit.rows_per_font_pixel > 0) slot = twin_by_height(&reading->twins, slot, height, fit);
            r.height_place = static_cast<float>(twin_place(&reading->twins, slot, height, fit, &r.height_twin));
            if (slot == r.record) continue;
            take_reference(&r, slot);
            r.by_proportions = true;
        }
    }
}

// Characters read as a reference with a near twin of the other kind
// (near_twins.h) are taken for it where their height on the page stands
// near the twin's and their frame says little either way.
void decide_near_twins(PageReading* reading, const std::vector<LineFit>& fits, const FontGeometry& font)
{
    const PageLayout& layout = reading->layout;
    for (size_t l = 0; l < layout.lines.size(); ++l) {
        const PageLine& line = layout.lines[l];
        for (uint32_t i = 0; i < line.char_count; ++i) {
            CharReading& r = reading->chars[line.first_char + i];
            if (r.how == HowFound::rejected || r.noise || r.by_proportions) continue;
            const PageChar& c = layout.chars[line.first_char + i];
            const uint16_t twin = near_twin_by_height(&reading->near_twins, r.record, page_height(layout, c, r.scale),
                                                      fits[l].fit, fits[l].miss);
            if (twin == kNoRecord) continue;
            const SampleFrame frame = frame_kept_on_its_line(reading, line, c, r.scale, font.baseline_row);
            if (!frame_says_little(frame, r.record, twin)) continue;
            take_reference(&r, twin);
            r.by_proportions = true;
        }
    }
}

// A character whose ink is one piece, read as a reference of two or more
// (a flat "<" read as "="), is measured against the references of one
// piece; the best of them is taken when it covers the character nearly as
// well, within kPieceMargin of the total.
constexpr int kPieceMargin = 12;

void decide_by_pieces(PageReading* reading, const FontGeometry& font)
{
    for_each_character(reading, [&](const PageLine& line, uint32_t, const PageChar& c, CharReading& r) {
        if (r.how == HowFound::rejected || c.part_count != 1 || c.split) return;
        if (pieces_of(&reading->pieces, r.record) < 2) return;
        const SampleFrame frame = frame_kept_on_its_line(reading, line, c, r.scale, font.baseline_row);
        ocr_load_sample(reinterpret_cast<const uint8_t*>(frame.rows), 0, 32, kFrameSide, 4);
        int total = 0;
        const uint16_t slot = best_single_piece(&reading->pieces, &total);
        if (slot == kNoRecord || total >= r.total + kPieceMargin) return;
        take_reference(&r, slot);
        r.error = static_cast<uint8_t>(std::min(total, 0xFE));
        r.total = static_cast<uint16_t>(total);
        r.how = HowFound::rescanned;
        r.by_pieces = true;
    });
}

// How the word around character i of a line leans: the letters in it
// less its digits, the character itself and others drawn alike left out.
// *unanimous, when given, is set when the word has such characters and all
// are of one kind.
int word_leaning(PageReading* reading, const PageLine& line, uint32_t i, bool* unanimous = nullptr)
{
    const PageLayout& layout = reading->layout;
    int leaning = 0, counted = 0;
    const auto count = [&](uint32_t k) {
        const CharReading& r = reading->chars[line.first_char + k];
        if (r.how == HowFound::rejected || r.noise) return;
        if (same_drawing_of(&reading->look_alikes, r.record) != kNoRecord) return;
        const char32_t c = r.character;
        leaning += is_letter(c) - is_digit(c);
        counted += is_letter(c) || is_digit(c);
    };
    for (uint32_t k = i; k > 0 && layout.chars[line.first_char + k].spaces_before == 0; --k) count(k - 1);
    for (uint32_t k = i + 1; k < line.char_count && layout.chars[line.first_char + k].spaces_before == 0; ++k)
        count(k);
    if (unanimous != nullptr) *unanimous = counted >= 1 && std::abs(leaning) == counted;
    return leaning;
}

// A character whose pixels leave it open between its reference and a
// look-alike of the other kind (look_alike_pixels_leave_open) is of the
// kind of the word it stands in, where the word's kLeastKin other letters
// or digits or more are all of one kind: "I5RAEL" is "ISRAEL". A code's
// words mix the kinds; one of four letters about a digit is rare. Only a
// character that a search accepted: one that no reference comes near
// lies about as far from any two.
constexpr int kLeastKin = 3;

uint16_t look_alike_by_word(PageReading* reading, const PageLine& line, uint32_t i, const CharReading& r,
                            const SampleFrame& frame)
{
    if (r.how != HowFound::accepted && r.how != HowFound::skip_tried) return r.record;
    const uint16_t open = look_alike_pixels_leave_open(&reading->look_alikes, r.record, frame);
    if (open == kNoRecord) return r.record;
    bool unanimous = false;
    const int leaning = word_leaning(reading, line, i, &unanimous);
    if (!unanimous || std::abs(leaning) < kLeastKin || (leaning > 0) == is_letter(r.character)) return r.record;
    return open;
}

// Characters read as a reference that has look-alikes in the font are
// decided between them by the frame's own pixels; between two drawn alike
// (one a letter, the other a digit), by the word they stand in.
void decide_look_alikes(PageReading* reading, const FontGeometry& font)
{
    for_each_character(reading, [&](const PageLine& line, uint32_t i, const PageChar& c, CharReading& r) {
        if (r.how == HowFound::rejected || r.by_proportions) return;
        const uint16_t* others = nullptr;
        if (look_alikes_of(&reading->look_alikes, r.record, &others) == 0) return;
        const SampleFrame frame = frame_kept_on_its_line(reading, line, c, r.scale, font.baseline_row);
        uint16_t slot = look_alike_by_pixels(&reading->look_alikes, r.record, frame);
        // Between two drawn alike the frame's pixels tell a face's noise
        // more than its shape: a word all of letters or all of digits
        // around it says which it is ("ba1ance" is "balance").
        const uint16_t drawn_alike = same_drawing_of(&reading->look_alikes, r.record);
        bool unanimous = false;
        if (slot == drawn_alike && drawn_alike != kNoRecord) {
            const int leaning = word_leaning(reading, line, i, &unanimous);
            if (unanimous && (leaning > 0) == is_letter(r.character)) return;
        }
        if (slot == r.record) {
            const uint16_t alike = same_drawing_of(&reading->look_alikes, r.record);
            if (alike == kNoRecord) {
                slot = look_alike_by_word(reading, line, i, r, frame);
                if (slot == r.record) return;
                take_reference(&r, slot);
                r.by_pixels = true;
                return;
            }
            const int leaning = word_leaning(reading, line, i);
            const bool letter = is_letter(r.character);
            if ((leaning > 0 && !letter) || (leaning < 0 && letter)) slot = alike;
            if (slot == r.record) return;
        }
        take_reference(&r, slot);
        r.by_pixels = true;
    });
}

}  // namespace

constexpr uint32_t kLeastFillerRun = 4;

// What a filler cut flatter than the font's is read as: a hyphen, or
// an equals sign where its two strokes stand apart.
bool flat_filler(const CharReading& r)
{
    return r.how != HowFound::rejected && (r.character == U'-' || r.character == U'=');
}

bool in_zone_alphabet(char32_t c)
{
    return is_capital(c) || is_digit(c) || c == U'<';
}

// A character that a zone's alphabet (capitals, digits and the filler)
// has no place for.
bool outside_a_zone(const CharReading& r)
{
    return !in_zone_alphabet(r.character);
}

// A line of a zone's length (30, 36 or 44 characters), no blank in it,
// beginning with a capital or a digit, and a run of three fillers: a zone,
// whose alphabet has no hyphen; its hyphens are fillers. A filler cut flat
// may read as one mark throughout ("=", "-", "*"), leaving no run of three
// fillers: where a run of three is of fillers and that mark, and the line
// holds no other mark or small letter, that mark is.
// The mark that stands for the filler there, or 0.
char32_t zone_filler_mark(const PageLayout& layout, const PageLine& line, const CharReading* r)
{
    if (!is_mrz_line_width(line.char_count) || outside_a_zone(r[0])) return 0;
    uint32_t run = 0, longest = 0, mixed_run = 0, longest_mixed = 0;
    char32_t mark = 0;
    bool one_mark = true;
    for (uint32_t i = 0; i < line.char_count; ++i) {
        if (i > 0 && layout.chars[line.first_char + i].spaces_before > 0) return 0;
        const bool other = outside_a_zone(r[i]);
        if (other && (r[i].how == HowFound::rejected || is_letter(r[i].character) ||
                      (mark != 0 && r[i].character != mark)))
            one_mark = false;
        if (other) mark = r[i].character;
        run = r[i].character == U'<' ? run + 1 : 0;
        mixed_run = other || r[i].character == U'<' ? mixed_run + 1 : 0;
        longest = std::max(longest, run);
        longest_mixed = std::max(longest_mixed, mixed_run);
    }
    if (longest >= 3) return U'-';
    return one_mark && mark != 0 && longest_mixed >= 3 ? mark : 0;
}

void decide_filler_runs(PageReading* reading)
{
    const uint16_t filler = ocr_find_reference('<');
    if (filler == kNoRecord) return;
    const PageLayout& layout = reading->layout;
    for (const PageLine& line : layout.lines) {
        CharReading* r = reading->chars.data() + line.first_char;
        const PageChar* c = layout.chars.data() + line.first_char;
        const auto in_run = [&](uint32_t k) {
            return r[k].how != HowFound::rejected && (r[k].character == U'<' || flat_filler(r[k]));
        };
        for (uint32_t first = 0; first < line.char_count;) {
            if (!in_run(first)) {
                ++first;
                continue;
            }
            uint32_t end = first + 1, fillers = r[first].character == U'<';
            while (end < line.char_count && in_run(end) && c[end].spaces_before == 0)
                fillers += r[end++].character == U'<';
            if (end - first >= kLeastFillerRun && fillers >= 2)
                for (uint32_t k = first; k < end; ++k)
                    if (flat_filler(r[k])) take_reference(&r[k], filler);
            first = end;
        }
        // With its runs mended, a line may show itself a zone's.
        if (const char32_t mark = zone_filler_mark(layout, line, r); mark != 0)
            for (uint32_t k = 0; k < line.char_count; ++k)
                if (r[k].how != HowFound::rejected && (r[k].character == mark || (mark == U'-' && flat_filler(r[k]))))
                    take_reference(&r[k], filler);
    }
}

namespace {

// A line of a zone's length, no blank in it, and a filler in it.
bool zone_shaped(const PageLayout& layout, const PageLine& line, const CharReading* r)
{
    if (!is_mrz_line_width(line.char_count)) return false;
    bool filler = false;
    for (uint32_t i = 0; i < line.char_count; ++i) {
        if (i > 0 && layout.chars[line.first_char + i].spaces_before > 0) return false;
        filler = filler || r[i].character == U'<';
    }
    return filler;
}

// A zone's line: one that shows itself a zone's (zone_filler_mark), or one of
// two of one zone's shape and length, one under the other (a name line of
// few fillers over its document's number line).
bool zone_line(const PageReading& reading, size_t l)
{
    const PageLayout& layout = reading.layout;
    const auto shaped = [&](size_t k) {
        return zone_shaped(layout, layout.lines[k], reading.chars.data() + layout.lines[k].first_char);
    };
    const PageLine& line = layout.lines[l];
    if (zone_filler_mark(layout, line, reading.chars.data() + line.first_char) != 0) return true;
    if (!shaped(l)) return false;
    const auto partner = [&](size_t k) { return layout.lines[k].char_count == line.char_count && shaped(k); };
    return (l > 0 && partner(l - 1)) || (l + 1 < layout.lines.size() && partner(l + 1));
}

// Of the references of the zone's alphabet, the one of the lowest total
// against the loaded sample (its total in *total), or kNoRecord.
uint16_t nearest_in_zone_alphabet(int* total)
{
    const BestMatch saved = ocr.best;
    ocr.best.match_error = 0xFF;
    uint16_t best = kNoRecord;
    *total = 0x1FF;
    for (uint16_t slot = 0; slot < ocr.record_count; ++slot) {
        const ReferenceRecord& ref = ocr_record(slot);
        if (ocr_find_reference(ref.code) != slot || !in_zone_alphabet(ref.code)) continue;
        const int t = pair_total(slot);
        if (t < *total) best = slot, *total = t;
    }
    ocr.best = saved;
    return best;
}

}  // namespace

void decide_zone_alphabet(PageReading* reading, const FontGeometry& font)
{
    const PageLayout& layout = reading->layout;
    for (size_t l = 0; l < layout.lines.size(); ++l) {
        const PageLine& line = layout.lines[l];
        CharReading* r = reading->chars.data() + line.first_char;
        bool odd = false;
        for (uint32_t i = 0; i < line.char_count; ++i)
            odd = odd || (r[i].how != HowFound::rejected && !in_zone_alphabet(r[i].character));
        if (!odd || !zone_line(*reading, l)) continue;
        for (uint32_t i = 0; i < line.char_count; ++i) {
            if (r[i].how == HowFound::rejected || in_zone_alphabet(r[i].character)) continue;
            const PageChar& c = layout.chars[line.first_char + i];
            const SampleFrame frame = frame_on_its_line(layout, line, c, r[i].scale, font.baseline_row);
            ocr_load_sample(reinterpret_cast<const uint8_t*>(frame.rows), 0, 32, kFrameSide, 4);
            int total = 0x1FF;
            const uint16_t best = nearest_in_zone_alphabet(&total);
            if (best == kNoRecord) continue;
            take_reference(&r[i], best);
            r[i].error = static_cast<uint8_t>(std::min(total, 0xFE));
            r[i].total = static_cast<uint16_t>(total);
            r[i].how = HowFound::rescanned;
        }
    }
}

void read_page(const Bitmap& page, const FontGeometry& font, const ReadOptions& options,
               PageReading* reading)
{
    layout_page(page, &reading->layout, options.ink);
    reading->layout.grey = {};
    if (options.grey != nullptr && options.grey->width == page.width && options.grey->height == page.height)
        reading->layout.grey.grey = options.grey;
    if (!font_print_matches(reading->tables_font)) {
        forget_twins(&reading->twins);
        forget_near_twins(&reading->near_twins);
        reading->pieces.forget();
        forget_look_alikes(&reading->look_alikes);
        take_font_print(&reading->tables_font);
    }
    forget_frames(&reading->frames);
    PageLayout& layout = reading->layout;
    const std::vector<double> heights = line_text_heights(layout);
    // Lines of marks alone (a rule of dashes) stand where their text
    // neighbours' pitch puts a baseline, not on their own bottoms.
    place_mark_lines(heights, &layout);
    layout.grey.thin_strokes = thin_strokes(grey_ink_of_small_print(layout, heights, font));
    reading->lines.assign(layout.lines.size(), LineReading{});
    reading->chars.assign(layout.chars.size(), CharReading{});
    std::vector<CharReading> other;
    std::vector<double> scales;
    for (double h : heights) scales.push_back(scale_for(h, font.text_height));
    const double page_scale = median(scales);
    for (size_t l = 0; l < layout.lines.size(); ++l) {
        PageLine& line = layout.lines[l];
        LineReading& lr = reading->lines[l];
        CharReading* out = reading->chars.data() + line.first_char;
        const uint32_t n = line.char_count;
        lr.text_height = heights[l];
        if (options.lines != nullptr && (l >= options.lines->size() || !(*options.lines)[l])) continue;
        lr.scale = scale_for(heights[l], font.text_height);
        read_line(layout, line, lr.scale, {line.baseline, line.slope}, font, options, &reading->frames, out);
        Quality best = quality_of(out, n);
        other.resize(n);
        const auto try_reading = [&](double scale, Baseline baseline) {
            read_line(layout, line, scale, baseline, font, options, &reading->frames, other.data());
            const Quality q = quality_of(other.data(), n);
            if (!q.better_than(best)) return;
            best = q;
            std::copy(other.begin(), other.end(), out);
            lr.scale = scale;
            line.baseline = baseline.row;
            line.slope = baseline.slope;
        };
        // A text height a little off (digits that stand taller than the
        // capitals) is no reason to resample: the font's own scale is tried
        // too.
        if (lr.scale != 1 && std::abs(lr.scale - 1) < 0.15) try_reading(1, {line.baseline, line.slope});
        // A line whose own height is far from the page's (marks or noise
        // joined to its characters) is also read at the page's scale; one
        // that took the page's height for want of capitals, at its own.
        const double first_scale = scale_for(heights[l], font.text_height);
        if (std::abs(first_scale - page_scale) > 0.15 * page_scale && page_scale != 1)
            try_reading(page_scale, {line.baseline, line.slope});
        // In some faces the digits stand taller than the capitals, and a line
        // of mostly digits measures their height: it is read again at the
        // scale that brings that height to the font's digits.
        if (font.digit_height > 0 && std::abs(font.digit_height - font.text_height) >= 1 && !read_well(out, n) &&
            tall_digits(layout, line, out, heights[l])) {
            const double digit_scale = scale_for(heights[l], font.digit_height);
            if (std::abs(digit_scale - lr.scale) > 0.02 * lr.scale) try_reading(digit_scale, {line.baseline, line.slope});
        }
        const double own = line_text_height(layout, line);
        if (own > 0) {
            const double own_scale = scale_for(own, font.text_height);
            if (std::abs(own_scale - first_scale) > 0.02 * first_scale)
                try_reading(own_scale, {line.baseline, line.slope});
        }
        const Told told = tell(layout, line, out, heights[l], font.baseline_row);
        if (told.scale > 0) {
            // Measured like with like, the readings' scale is trusted down to 2 %:
            // a font learned at 0.97 of its page reads that page best at 0.97.
            const double scale = std::abs(told.scale - 1) <= 0.02 ? 1 : told.scale;
            const Baseline baseline{static_cast<int32_t>(std::lround(told.baseline)), told.slope};
            // A slope counts as another when it moves the line's far end.
            const bool same_slope = std::abs(told.slope - line.slope) * line.box.width() < 1;
            if (std::abs(scale - lr.scale) > 0.02 * lr.scale || baseline.row != line.baseline || !same_slope)
                try_reading(scale, same_slope ? Baseline{baseline.row, line.slope} : baseline);
        }
        // Marks that stand above the baseline (a zone's filler, fattened by
        // blur until it is nearly as tall as the letters) can put the
        // layout's baseline on their bottoms, and every letter framed too
        // low reads as a small letter, which then tells a scale and
        // baseline of its own. A line that reads poorly is read again on
        // the bottoms of its full-height characters, where they end lower
        // by more than round letters overshoot (kLowerFullHeightBottom).
        if (!read_well(out, n)) {
            const int32_t bottom = full_height_bottom(layout, line, heights[l]);
            if (bottom - line.baseline >= std::max(2.0, kLowerFullHeightBottom * heights[l]))
                try_reading(first_scale, {bottom, line.slope});
        }
    }
    read_off_scale_lines_at_the_pages(font, options, reading);
    decide_dots(reading, font.baseline_row, options.reject_above);
    decide_broken(reading, font.baseline_row, options.reject_above);
    std::vector<LineFit> fits;
    decide_twins(reading, heights, font.baseline_row, &fits);
    decide_twins_by_shape(reading);
    decide_near_twins(reading, fits, font);
    decide_by_pieces(reading, font);
    decide_look_alikes(reading, font);
    decide_flat_marks(reading);
    decide_filler_runs(reading);
    decide_zone_alphabet(reading, font);
    mark_noise(reading, heights);
}
