// The scoring report ocrpage writes to standard error.
#pragma once

#include <string>
#include <vector>

#include "tools/ocrpage/score.h"

// The cer line, the counts of substitutions, deletions and insertions, and
// up to `most` confusions, each with the pair error in the font of the two
// characters' references (fontreport's total: the font as its file holds
// it, limits at the evaluation's 99), "-" where either has no reference.
// The fonts are read again for this, so the engine then holds the last one
// as stored; a confusion takes the first font with both characters.
std::string score_report(const Score& score, const std::vector<std::string>& font_paths, size_t most);

// Of the font in the engine (as its file holds it): the pair error of the
// references of two characters, or -1 when either has none.
int character_pair_error(char32_t truth, char32_t read);
