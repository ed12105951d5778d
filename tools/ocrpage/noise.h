// What a page's reading leaves out of its text as noise: specks of toner
// and dust that came near a small mark of the font, and lines that are a
// picture's edge or a rule rather than text.
#pragma once

#include <vector>

#include "tools/ocrpage/page_reading.h"

// Marks every character of the reading that is noise (CharReading::noise):
// a small mark that nothing came near or that fills less than half of the
// font's mark it was read as, one standing apart at a line's end (alone or
// with others), one squeezed between two characters one advance apart; and
// every character of a line that is a bar (one piece of ink cut into
// marks), a row of a few specks, or a picture's broken rim. `heights` are
// the lines' text heights.
void mark_noise(PageReading* reading, const std::vector<double>& heights);
