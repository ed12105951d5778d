// The pair table as a picture: one cell a pair, the reference's row and
// the candidate's column in file order, shaded by the total error from dark
// red (0, twins) through orange and yellow to pale (99 and above); the
// diagonal (a reference against itself) is grey. Each row and column is
// labelled with its reference's bitmap at half size, and a colour scale
// with its numbers stands to the right.
//
// Geometry (pixels), for n references:
//   cell of row r, column u: x = kGridLeft + kCellPitch * u,
//                            y = kGridTop + kCellPitch * r,
//     kCellPitch - 1 pixels square, with a grey line to its right and below;
//   width  = kGridLeft + kCellPitch * n + kLegendWidth + kMargin,
//   height = max(kGridTop + kCellPitch * n, kLegendBottom) + kMargin.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/fontreport/pair_table.h"

constexpr uint32_t kMargin = 8;
constexpr uint32_t kCellPitch = 16;
constexpr uint32_t kGridLeft = kMargin + 16 + 4;  // the row labels and a gap
constexpr uint32_t kGridTop = kMargin + 16 + 4;   // the column labels and a gap
constexpr uint32_t kLegendWidth = 16 + 88;        // a gap, the legend column
constexpr uint32_t kLegendBottom = kGridTop + 280;

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

// The shade of a total error; every total of 99 and above has the last one.
Rgb heat_colour(uint8_t total);
constexpr Rgb kSelfColour{150, 150, 150};
constexpr Rgb kBackground{255, 255, 255};
constexpr Rgb kGridLine{215, 215, 215};

// The picture's colours, by their place in its palette: these first, then
// the shades of the totals 0 to 99.
constexpr uint8_t kBackgroundIndex = 0;
constexpr uint8_t kGridLineIndex = 1;
constexpr uint8_t kSelfIndex = 2;
constexpr uint8_t kInkIndex = 3;
constexpr uint8_t kGreyIndex = 4;  // three greys of the labels, from light to dark
constexpr uint8_t kShadeIndex = kGreyIndex + 3;
constexpr unsigned kHeatColours = kShadeIndex + 100;

struct HeatMap {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> index;  // rows of width palette indices, top first
    std::vector<Rgb> palette;    // kHeatColours entries

    Rgb pixel(uint32_t x, uint32_t y) const { return palette[index[size_t{y} * width + x]]; }
};

HeatMap render_heat_map(const PairTable& table);

// The map as a PNG of its palette. False with a message on a write error.
bool write_heat_map_png(const HeatMap& map, FILE* out, std::string* error);
