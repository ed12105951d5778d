// A character a worn copy broke in two: the gap through a thin stroke
// leaves two pieces side by side, each read as something ("m" as "s" and
// "\", "n" as "r" and ":"). On a line of one pitch two such pieces stand
// closer than the pitch allows two characters; read together, they are the
// character.
#pragma once

#include "tools/ocrpage/page_reading.h"

// Reads each pair of neighbours of a line that stand under kBrokenPitch of
// the line's advance apart, centre to centre, and together fit one advance,
// as one character; takes that reading when a search accepts it near its
// reference, the second piece then left out of the text
// (CharReading::joined).
void decide_broken(PageReading* reading, int32_t baseline_row, int reject_above);
