// Turning the characters of a real font into the engine's references: each
// rendered on one common baseline at one scale, centred in the 32 x 32
// frame, then given its derived features and limits.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/fonts/character_set.h"
#include "tools/fonts/font_face.h"

constexpr int kFrame = 32;

// A reference bitmap as the font file holds it: 32 rows, top first, bit 0
// of a row the leftmost pixel.
using Frame = std::array<uint32_t, kFrame>;

// How much room a set of glyphs takes on its common baseline.
struct SetExtent {
    int widest = 0;             // ink columns of the widest glyph
    uint32_t widest_character = 0;
    int height = 0;             // ink rows from the highest to the lowest glyph
    int above = 0;              // ink rows above the baseline, the highest glyph's
    bool fits() const { return widest <= kFrame && height <= kFrame; }
};

// The extent of the glyphs' ink (glyphs without ink take no room).
SetExtent measure_set(const std::vector<Glyph>& glyphs, const std::vector<uint32_t>& characters);

// Places one glyph into the frame: its ink centred across (an odd spare
// column goes to the right), the set's ink centred down (an odd spare row
// goes below), on the set's common baseline. Ink outside the frame is cut
// off; a set that fits has none.
Frame place_glyph(const Glyph& glyph, const SetExtent& set);

struct BuildRequest {
    std::string font_path;
    unsigned pixel_size = 0;                // 0: the largest at which the set fits
    std::vector<CharacterEntry> characters; // ascending codes
    std::string title;                      // header text; empty: the font's name and size
};

struct BuildResult {
    unsigned pixel_size = 0;
    int references = 0;
    SetExtent extent;
};

// Renders the set, fills FontBuffer with the header, one record a character
// in code order and the end mark, validates it with OCR0 and derives every
// reference's features and limits (ocr_derive_features and
// ocr_derive_limits for all references).
//   error: why nothing was built: more than 113 characters, a font that
//          cannot be read, a character without a glyph or without ink, a
//          given size at which the set does not fit, or no size that fits.
// Notes:
//   1. FontBuffer is changed only on success.
bool build_font(const BuildRequest& request, BuildResult* result, std::string* error);
