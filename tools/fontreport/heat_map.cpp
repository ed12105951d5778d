#include "tools/fontreport/heat_map.h"

#include <cstring>
#include <string>

#include "ocr/engine.h"
#include "tools/fontreport/legend_font.h"
#include "tools/imageio/png_palette.h"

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
// The labels' greys: one, two and three pixels of four inked.
constexpr Rgb kGreys[3] = {{192, 192, 192}, {128, 128, 128}, {64, 64, 64}};

// Drawing in palette indices, a row's span at a time.
class Canvas {
public:
    explicit Canvas(HeatMap* map) : map_(map) {}

    uint8_t* row(uint32_t y) { return &map_->index[size_t{y} * map_->width]; }
    void put(uint32_t x, uint32_t y, uint8_t c)
    {
        if (x < map_->width && y < map_->height) row(y)[x] = c;
    }
    void fill(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint8_t c)
    {
        if (x >= map_->width || y >= map_->height) return;
        w = std::min(w, map_->width - x);
        h = std::min(h, map_->height - y);
        for (uint32_t j = 0; j < h; ++j) std::memset(row(y + j) + x, c, w);
    }
    // Rows y + 1 to y + count - 1 made copies of row y, from x on for w
    // pixels.
    void repeat_row(uint32_t x, uint32_t y, uint32_t w, uint32_t count)
    {
        for (uint32_t j = 1; j < count; ++j) std::memcpy(row(y + j) + x, row(y) + x, w);
    }
    void text(uint32_t x, uint32_t y, const std::string& s)
    {
        for (char c : s) {
            const uint8_t* rows = legend_glyph(c);
            for (uint32_t j = 0; j < 5; ++j) {
                for (uint32_t i = 0; i < 3; ++i) {
                    if (rows[j] >> (2 - i) & 1) fill(x + i * kTextScale, y + j * kTextScale, kTextScale, kTextScale, kInkIndex);
                }
            }
            x += kTextAdvance;
        }
    }
    // A reference's 32 x 32 bitmap at half size: each pixel the share of
    // ink among four, as grey (none is the background, all of it ink).
    void glyph(uint32_t x, uint32_t y, const ReferenceRecord& record)
    {
        constexpr uint8_t kShare[5] = {kBackgroundIndex, kGreyIndex, kGreyIndex + 1, kGreyIndex + 2, kInkIndex};
        for (uint32_t j = 0; j < kLabel; ++j) {
            for (uint32_t i = 0; i < kLabel; ++i) {
                const uint32_t top = record.bitmap[2 * j] >> (2 * i) & 3;
                const uint32_t bottom = record.bitmap[2 * j + 1] >> (2 * i) & 3;
                put(x + i, y + j, kShare[__builtin_popcount(top) + __builtin_popcount(bottom)]);
            }
        }
    }

private:
    HeatMap* map_;
};

uint8_t shade_index(uint8_t total)
{
    return static_cast<uint8_t>(kShadeIndex + (total < 99 ? total : 99));
}

uint8_t mix(uint8_t a, uint8_t b, int part, int whole)
{
    return static_cast<uint8_t>(a + (int{b} - int{a}) * part / whole);
}

// A band of cells is one row of pixels drawn and copied to the cells'
// other rows; the grid line runs along its left, right and bottom edges and
// above the first band.
void draw_grid(Canvas& canvas, const PairTable& table)
{
    const uint32_t n = static_cast<uint32_t>(table.size());
    const uint32_t span = kCellPitch * n + 1;
    canvas.fill(kGridLeft - 1, kGridTop - 1, span, 1, kGridLineIndex);
    for (uint32_t r = 0; r < n; ++r) {
        const uint32_t y = kGridTop + kCellPitch * r;
        canvas.put(kGridLeft - 1, y, kGridLineIndex);
        for (uint32_t u = 0; u < n; ++u) {
            const uint8_t shade = r == u ? kSelfIndex : shade_index(table.at(static_cast<int>(r), static_cast<int>(u)).total);
            canvas.fill(kGridLeft + kCellPitch * u, y, kCellPitch - 1, 1, shade);
            canvas.put(kGridLeft + kCellPitch * u + kCellPitch - 1, y, kGridLineIndex);
        }
        canvas.repeat_row(kGridLeft - 1, y, span, kCellPitch - 1);
        canvas.fill(kGridLeft - 1, y + kCellPitch - 1, span, 1, kGridLineIndex);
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
        canvas.fill(x, kGridTop + kScaleStep * t, kScaleWidth, kScaleStep, shade_index(static_cast<uint8_t>(t)));
    }
    const struct {
        uint32_t total;
        const char* text;
    } ticks[] = {{0, "0"}, {25, "25"}, {50, "50"}, {75, "75"}, {99, "99+"}};
    for (const auto& tick : ticks) {
        const uint32_t y = kGridTop + kScaleStep * tick.total;
        canvas.fill(x + kScaleWidth, y, 3, 1, kInkIndex);
        canvas.text(x + kScaleWidth + 5, y > kGridTop + 4 ? y - 4 : kGridTop, tick.text);
    }
    uint32_t y = kGridTop + kScaleStep * 100 + 8;
    canvas.fill(x, y, kCellPitch - 1, kCellPitch - 1, kSelfIndex);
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
    map.index.assign(size_t{map.width} * map.height, kBackgroundIndex);
    map.palette = {kBackground, kGridLine, kSelfColour, kInk, kGreys[0], kGreys[1], kGreys[2]};
    for (int t = 0; t < 100; ++t) map.palette.push_back(heat_colour(static_cast<uint8_t>(t)));
    Canvas canvas(&map);
    draw_grid(canvas, table);
    draw_labels(canvas, table);
    draw_legend(canvas, n);
    return map;
}

bool write_heat_map_png(const HeatMap& map, FILE* out, std::string* error)
{
    std::vector<uint8_t> palette;
    for (const Rgb& c : map.palette) palette.insert(palette.end(), {c.r, c.g, c.b});
    return write_png_palette(map.width, map.height, palette.data(), static_cast<unsigned>(map.palette.size()),
                             map.index.data(), out, error);
}
