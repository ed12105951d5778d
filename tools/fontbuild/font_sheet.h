// A font file drawn for people: its references in code order on a grid,
// each frame outlined by a dotted border and labelled with its code.
#pragma once

#include <string>

#include "tools/imageio/bitmap.h"

struct SheetLayout {
    unsigned columns = 16;  // references a row
    unsigned scale = 2;     // sheet pixels a font pixel
};

// One cell, before scaling: the 32 x 32 frame at (kSheetFrameX,
// kSheetFrameY) inside a dotted border one blank pixel away from it, the
// code's digits centred below.
constexpr int kSheetCellWidth = 40;
constexpr int kSheetCellHeight = 46;
constexpr int kSheetFrameX = 4;
constexpr int kSheetFrameY = 3;
constexpr int kSheetLabelY = 39;

// The references of the font in FontBuffer (read and accepted by OCR0), in
// ascending code order (records of one code in file order).
Bitmap draw_sheet(const SheetLayout& layout);

// Writes the sheet as PNG or PBM, chosen by the name's ending (.png, .pbm),
// through a temporary file renamed into place.
//   error: an unknown ending, or why the file could not be written.
bool write_sheet(const Bitmap& sheet, const std::string& path, std::string* error);
