// The outline of a character at the page's own resolution, which decides
// between twins where their heights do not.
//
// OCR-B's "0" is a rounded rectangle and its "O" an ellipse: the frame's
// 32 x 32 pixels forgive the difference, and a cut whose figures stand
// lower than the font's leaves the "0" barely taller than the "O". The
// page's own pixels keep it: across the top and bottom quarter of its box
// the "0" fills its width nearly to the corners, the "O" narrows to its
// ends (0.70 against 0.58 of the width at 32 rows, under a blur of two
// pixels too).
#pragma once

#include <cstddef>
#include <cstdint>

#include "ocr/font.h"
#include "tools/imageio/bitmap.h"
#include "tools/ocrpage/page_reading.h"

// The mean, over the rows of the top and bottom quarter of the ink's box,
// of the share of the box's width between a row's leftmost and rightmost
// ink; 0 for no ink.
double end_fill(const Bitmap& ink);
double end_fill(const ReferenceRecord& r);

// A character read as a reference with a twin of the other kind (twins.h:
// twin_place) is taken for that twin where its outline and its height
// together say so. Its outline's place runs from 0 at the median end fill
// of the page's characters read as its reference to 1 at that of those
// read as the twin; its height's, from its reference's height on the line
// to the twin's. The outline must lie on the twin's side (over 0.5), and
// the two places must add up to kTogether: the more the height leans to
// the reference, the further the outline must reach, so that a speck or a
// photocopy's dropout that bends one row of a well-measured "0" does not
// make it an "O". The page's medians, not the references', because a bold
// cut, a blur or a low resolution move both sides alike; they must lie
// kLeastFillApart apart or more, in the order of the references' own fills,
// with kLeastOfEach characters on each side. Twins whose references' fills
// differ by less than kReferencesApart have no outline to tell.
constexpr double kTogether = 1.3;
constexpr double kLeastFillApart = 0.03;
constexpr double kReferencesApart = 0.05;
constexpr size_t kLeastOfEach = 3;
void decide_twins_by_shape(PageReading* reading);
