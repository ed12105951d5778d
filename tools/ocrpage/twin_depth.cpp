// Foot twins and what decides between them.
#include "tools/ocrpage/twin_depth.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "ocr/ocr.h"
#include "tools/ocrpage/median.h"

// Chooses between references that begin on about the same row but end on different ones, by how
// far a character reaches under its line's baseline. line_depth_fit first learns from a line's
// accepted characters what the scan adds to that depth. foot_twin_by_depth then joins this to one
// character's own scale, and twin_by_depth picks the nearest prediction. The chosen slot is
// returned and the character's reading is left as it was.
bool foot_twins(const ReferenceRecord& a, const ReferenceRecord& b)
{
    const int top_a = a.top_offset / 4, top_b = b.top_offset / 4;
    const int foot_a = top_a + a.ink_height - 1, foot_b = top_b + b.ink_height - 1;
    return std::abs(top_a - top_b) <= 1 && std::abs(foot_a - foot_b) >= kTellingDifference;
}

uint16_t twin_by_depth(TwinTable* table, uint16_t slot, double depth, const DepthFit& fit, int32_t baseline_row)
{
    const uint16_t* twins = nullptr;
    const uint8_t n = twins_of(table, slot, &twins);
    if (n == 0 || !(fit.rows_per_font_pixel > 0)) return slot;
    const ReferenceRecord& read = ocr_record(slot);
    const double own = fit.predict(read, baseline_row);
    uint16_t best = slot;
    double best_miss = std::abs(depth - own);
    for (uint8_t i = 0; i < n; ++i) {
        const ReferenceRecord& twin = ocr_record(twins[i]);
        if (!foot_twins(read, twin)) continue;
        const double other = fit.predict(twin, baseline_row);
        const double miss = std::abs(depth - other);
        // Leaving `slot` takes a clear gain, while a later twin need only beat the one already
        // chosen. With predictions 0 and 4, a depth of 2.4 gains 0.8 and stays; 2.6 gains 1.2,
        // over the 1 needed, and switches.
        if (miss < best_miss && (best != slot || best_miss - miss > 0.25 * std::abs(other - own)))
            best = twins[i], best_miss = miss;
    }
    return best;
}

namespace {

int32_t depth_under_baseline(const PageLine& line, const PageChar& c)
{
    // box.y1 lies one past the last row. The baseline is taken under the character's middle, so a
    // sloping line does not bias the depth.
    return c.box.y1 - 1 - baseline_under(line, line.baseline, (c.box.x0 + c.box.x1) / 2.0);
}

bool has_foot_twins(TwinTable* table, uint16_t slot)
{
    const uint16_t* twins = nullptr;
    const uint8_t n = twins_of(table, slot, &twins);
    for (uint8_t k = 0; k < n; ++k)
        if (foot_twins(ocr_record(slot), ocr_record(twins[k]))) return true;
    return false;
}

}  // namespace

DepthFit line_depth_fit(PageReading* reading, const PageLine& line, int32_t baseline_row)
{
    std::vector<double> added;
    for (uint32_t i = 0; i < line.char_count; ++i) {
        const CharReading& r = reading->chars[line.first_char + i];
        if (r.how != HowFound::accepted || !(r.scale > 0)) continue;
        const ReferenceRecord& ref = ocr_record(r.record);
        // A character with foot twins may itself be misread, and its wrong foot would then shift
        // the line's median.
        if (r.total > ref.accept_limit || ref.ink_height == 0 || has_foot_twins(&reading->twins, r.record)) continue;
        const PageChar& c = reading->layout.chars[line.first_char + i];
        // At scale 0.5 a font pixel is 2 page rows: a foot 3 font rows under the baseline predicts
        // 6, and a measured 7 adds 1.
        added.push_back(depth_under_baseline(line, c) - DepthFit{1 / r.scale, 0}.predict(ref, baseline_row));
    }
    if (added.size() < kLeastDepthPoints) return {};
    // The 1 only marks that a fit exists; foot_twin_by_depth puts each character's own scale in
    // its place.
    return DepthFit{1, median(added)};
}

uint16_t foot_twin_by_depth(PageReading* reading, const PageLine& line, uint32_t i, const DepthFit& fit,
                            int32_t baseline_row)
{
    const CharReading& r = reading->chars[line.first_char + i];
    if (!(fit.rows_per_font_pixel > 0) || !(r.scale > 0)) return r.record;
    const PageChar& c = reading->layout.chars[line.first_char + i];
    return twin_by_depth(&reading->twins, r.record, depth_under_baseline(line, c), DepthFit{1 / r.scale, fit.added},
                         baseline_row);
}
