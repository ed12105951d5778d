#include "tools/fontreport/heat_map.h"

#include <string>

#include "ocr/engine.h"
#include "tools/fontreport/legend_font.h"

namespace {

// The shade runs through these totals; between two stops it is mixed
// linearly.
struct Stop {
    int total;
    Rgb colour;
};
constexpr Stop kStops[] = {
    {0, {80, 0, 0}}, {12, {200, 20, 20}}, {30, {250, 140, 40}}, {60, {250, 230, 120}}, {99, {255, 255, 235}},
};

constexpr uint32_t kLabel = 16;
constexpr uint32_t kScaleStep = 2;  // pixels of the colour scale a total
constexpr uint32_t kScaleWidth = 16;
constexpr uint32_t kTextScale = 2;  // legend characters of 3 x 5 at twice the size
constexpr uint32_t kTextAdvance = 4 * kTextScale;
constexpr uint32_t kTextLine = 6 * kTextScale;
constexpr Rgb kInk{0, 0, 0};

class Canvas {
public:
    explicit Canvas(HeatMap* map) : map_(map) {}

    void put(uint32_t x, uint32_t y, Rgb c)
    {
        if (x >= map_->width || y >= map_->height) return;
        uint8_t* p = &map_->rgb[(size_t{y} * map_->width + x) * 3];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }
    void fill(uint32_t x, uint32_t y, uint32_t w, uint32_t h, Rgb c)
    {
        for (uint32_t j = 0; j < h; ++j) {
            for (uint32_t i = 0; i < w; ++i) put(x + i, y + j, c);
        }
    }
    void text(uint32_t x, uint32_t y, const std::string& s)
    {
        for (char c : s) {
            const uint8_t* rows = legend_glyph(c);
            for (uint32_t j = 0; j < 5; ++j) {
                for (uint32_t i = 0; i < 3; ++i) {
                    if (rows[j] >> (2 - i) & 1) fill(x + i * kTextScale, y + j * kTextScale, kTextScale, kTextScale, kInk);
                }
            }
            x += kTextAdvance;
        }
    }
    // A reference's 32 x 32 bitmap at half size: each pixel the share of
    // ink among four, as grey.
    void glyph(uint32_t x, uint32_t y, const ReferenceRecord& record)
    {
        for (uint32_t j = 0; j < kLabel; ++j) {
            for (uint32_t i = 0; i < kLabel; ++i) {
                const uint32_t top = record.bitmap[2 * j] >> (2 * i) & 3;
                const uint32_t bottom = record.bitmap[2 * j + 1] >> (2 * i) & 3;
                const int ink = __builtin_popcount(top) + __builtin_popcount(bottom);
                const uint8_t grey = static_cast<uint8_t>(255 - ink * 255 / 4);
                put(x + i, y + j, {grey, grey, grey});
            }
        }
    }

private:
    HeatMap* map_;
};

uint8_t mix(uint8_t a, uint8_t b, int part, int whole)
{
    return static_cast<uint8_t>(a + (int{b} - int{a}) * part / whole);
}

void draw_grid(Canvas& canvas, const PairTable& table)
{
    const uint32_t n = static_cast<uint32_t>(table.size());
    canvas.fill(kGridLeft - 1, kGridTop - 1, kCellPitch * n + 1, kCellPitch * n + 1, kGridLine);
    for (uint32_t r = 0; r < n; ++r) {
        for (uint32_t u = 0; u < n; ++u) {
            const Rgb shade = r == u ? kSelfColour : heat_colour(table.at(static_cast<int>(r), static_cast<int>(u)).total);
            canvas.fill(kGridLeft + kCellPitch * u, kGridTop + kCellPitch * r, kCellPitch - 1, kCellPitch - 1, shade);
        }
    }
}

void draw_labels(Canvas& canvas, const PairTable& table)
{
    for (int i = 0; i < table.size(); ++i) {
        const ReferenceRecord& record = ocr_record(table.references[i].slot);
        const uint32_t along = kCellPitch * static_cast<uint32_t>(i);
        canvas.glyph(kGridLeft + along, kMargin, record);
        canvas.glyph(kMargin, kGridTop + along, record);
    }
}

// The scale from 0 at the top to 99 and above at the bottom, its numbers
// beside it, the diagonal's grey, and which axis is which.
void draw_legend(Canvas& canvas, uint32_t n)
{
    const uint32_t x = kGridLeft + kCellPitch * n + 16;
    canvas.text(x, kMargin + 2, "TOTAL ERROR");
    for (uint32_t t = 0; t < 100; ++t) {
        canvas.fill(x, kGridTop + kScaleStep * t, kScaleWidth, kScaleStep, heat_colour(static_cast<uint8_t>(t)));
    }
    const struct {
        uint32_t total;
        const char* text;
    } ticks[] = {{0, "0"}, {25, "25"}, {50, "50"}, {75, "75"}, {99, "99+"}};
    for (const auto& tick : ticks) {
        const uint32_t y = kGridTop + kScaleStep * tick.total;
        canvas.fill(x + kScaleWidth, y, 3, 1, kInk);
        canvas.text(x + kScaleWidth + 5, y > kGridTop + 4 ? y - 4 : kGridTop, tick.text);
    }
    uint32_t y = kGridTop + kScaleStep * 100 + 8;
    canvas.fill(x, y, kCellPitch - 1, kCellPitch - 1, kSelfColour);
    canvas.text(x + kScaleWidth + 5, y + 3, "SELF");
    y += kCellPitch + 8;
    for (const char* line : {"ROWS", "  REFERENCE", "COLUMNS", "  CANDIDATE"}) {
        canvas.text(x, y, line);
        y += kTextLine;
    }
}

}  // namespace

Rgb heat_colour(uint8_t total)
{
    constexpr int kStopCount = sizeof kStops / sizeof kStops[0];
    for (int i = 1; i < kStopCount; ++i) {
        const Stop& low = kStops[i - 1];
        const Stop& high = kStops[i];
        if (total < high.total) {
            const int part = total - low.total, whole = high.total - low.total;
            return {mix(low.colour.r, high.colour.r, part, whole), mix(low.colour.g, high.colour.g, part, whole),
                    mix(low.colour.b, high.colour.b, part, whole)};
        }
    }
    return kStops[kStopCount - 1].colour;
}

HeatMap render_heat_map(const PairTable& table)
{
    const uint32_t n = static_cast<uint32_t>(table.size());
    HeatMap map;
    map.width = kGridLeft + kCellPitch * n + kLegendWidth + kMargin;
    map.height = std::max(kGridTop + kCellPitch * n, kLegendBottom) + kMargin;
    map.rgb.assign(size_t{map.width} * map.height * 3, 255);
    Canvas canvas(&map);
    draw_grid(canvas, table);
    draw_labels(canvas, table);
    draw_legend(canvas, n);
    return map;
}
