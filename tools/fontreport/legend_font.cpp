/*
 * Holds the 3 x 5 pixel characters of the heat map's legend and finds one by its character. A
 * glyph is five bytes, top row first, with the left pixel in bit 2, the layout that Canvas::text
 * in heat_map.cpp shifts out. The table covers the digits, '+' and the capital letters. Anything
 * else, the space and lower-case letters included, gets a blank glyph, so the text moves on
 * without drawing.
 */
#include "tools/fontreport/legend_font.h"

namespace {

struct LegendGlyph {
    char c;
    uint8_t rows[5];
};

// Each row as three pixels, left to right.
constexpr uint8_t row(const char (&pixels)[4])
{
    // "#.#" gives 4 + 0 + 1 = 5 and "##." gives 6; a character other than '#' leaves its pixel
    // blank. The parameter takes exactly three characters and the terminating null, so a row of
    // another length does not compile.
    return static_cast<uint8_t>((pixels[0] == '#') << 2 | (pixels[1] == '#') << 1 | (pixels[2] == '#'));
}

// The order is free, as the lookup compares each entry's character. '0' has filled corners and 'O'
// open ones, which keeps them apart at this size.
constexpr LegendGlyph kGlyphs[] = {
    {'0', {row("###"), row("#.#"), row("#.#"), row("#.#"), row("###")}},
    {'1', {row(".#."), row("##."), row(".#."), row(".#."), row("###")}},
    {'2', {row("###"), row("..#"), row("###"), row("#.."), row("###")}},
    {'3', {row("###"), row("..#"), row(".##"), row("..#"), row("###")}},
    {'4', {row("#.#"), row("#.#"), row("###"), row("..#"), row("..#")}},
    {'5', {row("###"), row("#.."), row("###"), row("..#"), row("###")}},
    {'6', {row("###"), row("#.."), row("###"), row("#.#"), row("###")}},
    {'7', {row("###"), row("..#"), row(".#."), row(".#."), row(".#.")}},
    {'8', {row("###"), row("#.#"), row("###"), row("#.#"), row("###")}},
    {'9', {row("###"), row("#.#"), row("###"), row("..#"), row("###")}},
    {'+', {row("..."), row(".#."), row("###"), row(".#."), row("...")}},
    {'A', {row(".#."), row("#.#"), row("###"), row("#.#"), row("#.#")}},
    {'B', {row("##."), row("#.#"), row("##."), row("#.#"), row("##.")}},
    {'C', {row(".##"), row("#.."), row("#.."), row("#.."), row(".##")}},
    {'D', {row("##."), row("#.#"), row("#.#"), row("#.#"), row("##.")}},
    {'E', {row("###"), row("#.."), row("##."), row("#.."), row("###")}},
    {'F', {row("###"), row("#.."), row("##."), row("#.."), row("#..")}},
    {'G', {row(".##"), row("#.."), row("#.#"), row("#.#"), row(".##")}},
    {'H', {row("#.#"), row("#.#"), row("###"), row("#.#"), row("#.#")}},
    {'I', {row("###"), row(".#."), row(".#."), row(".#."), row("###")}},
    {'J', {row("..#"), row("..#"), row("..#"), row("#.#"), row(".#.")}},
    {'K', {row("#.#"), row("#.#"), row("##."), row("#.#"), row("#.#")}},
    {'L', {row("#.."), row("#.."), row("#.."), row("#.."), row("###")}},
    {'M', {row("#.#"), row("###"), row("###"), row("#.#"), row("#.#")}},
    {'N', {row("##."), row("#.#"), row("#.#"), row("#.#"), row("#.#")}},
    {'O', {row(".#."), row("#.#"), row("#.#"), row("#.#"), row(".#.")}},
    {'P', {row("##."), row("#.#"), row("##."), row("#.."), row("#..")}},
    {'Q', {row(".#."), row("#.#"), row("#.#"), row("##."), row(".##")}},
    {'R', {row("##."), row("#.#"), row("##."), row("#.#"), row("#.#")}},
    {'S', {row(".##"), row("#.."), row(".#."), row("..#"), row("##.")}},
    {'T', {row("###"), row(".#."), row(".#."), row(".#."), row(".#.")}},
    {'U', {row("#.#"), row("#.#"), row("#.#"), row("#.#"), row("###")}},
    {'V', {row("#.#"), row("#.#"), row("#.#"), row("#.#"), row(".#.")}},
    {'W', {row("#.#"), row("#.#"), row("###"), row("###"), row("#.#")}},
    {'X', {row("#.#"), row("#.#"), row(".#."), row("#.#"), row("#.#")}},
    {'Y', {row("#.#"), row("#.#"), row(".#."), row(".#."), row(".#.")}},
    {'Z', {row("###"), row("..#"), row(".#."), row("#.."), row("###")}},
};

constexpr uint8_t kBlank[5] = {};

}  // namespace

// Never returns null: the result points at five rows in static storage, either in the table or in
// kBlank, so callers can read them without a test and have nothing to free.
const uint8_t* legend_glyph(char c)
{
    for (const LegendGlyph& glyph : kGlyphs) {
        if (glyph.c == c) return glyph.rows;
    }
    return kBlank;
}
