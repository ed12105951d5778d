// A flat bar read as a tilde. A Courier-like face built at 32 pixels can
// draw "~" as a thin wave that a hyphen's bar fits inside, one row off
// where a line of nothing but dashes (a rule under a heading) stands on
// the baseline its neighbours give: the whole rule then reads as tildes.
// A tilde's wave spans rows; a mark an eighth of the text height tall or
// less is a bar.
#pragma once

#include "tools/ocrpage/page_reading.h"

// Takes the font's hyphen for each character read as "~" whose box is an
// eighth of its line's text height tall or less.
void decide_flat_marks(PageReading* reading);
