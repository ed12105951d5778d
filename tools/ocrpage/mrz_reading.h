// Reading a page for its machine-readable zones: the MRZ alphabet, and the
// pairs of it that the font in the engine confuses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/ocrpage/mrz.h"
#include "tools/ocrpage/page_reading.h"

// A - Z, 0 - 9 and "<", the codes an MRZ is printed in.
std::vector<uint8_t> mrz_codes();

// The pairs of a digit and a letter whose references in the font in the
// engine lie within kConfusablePairTotal of each other (the pair's total
// error, both sides): the slips its readings make. Loads references as the
// sample.
constexpr int kConfusablePairTotal = 24;
std::vector<MrzPair> font_confusable_pairs();

// Beside each line of reading_text, character by character (blanks
// included, a reject mark one character), whether the reading was unsure
// of it: no search with the family test accepted it, or it was taken for
// its twin by its height.
std::vector<std::vector<bool>> doubtful_characters(const PageReading& reading);

// The page's text, one line a text line, with every zone found among its
// lines whose checks all pass once corrected written with the corrections
// of its structure (a digit in a name is its twin letter, a filler's
// look-alike a filler): a name's "0" is an "O" whatever the height said.
// Each zone line keeps its indentation. A substitution that a check digit
// found is left as read (--mrz is for it): it can make a second slip pass
// by chance. Zones that fail a check are left as read. `doubtful` as
// doubtful_characters gives it.
std::string with_valid_zones_corrected(const std::string& text, const std::vector<std::vector<bool>>& doubtful);
