// Scores beside the font's own pair errors.
#include "tools/ocrpage/score_report.h"

#include <algorithm>

#include "ocr/font_records.h"
#include "ocr/ocr.h"
#include "ocr/pair_error.h"
#include "text/utf8.h"
#include "tools/fonts/character_set.h"
#include "tools/fonts/font_output.h"

namespace {

// The first record standing for character c, as ocr_find_reference finds
// records by code; kNoRecord when none.
uint16_t reference_of(char32_t c)
{
    for (uint16_t slot = 0; slot < ocr.record_count; ++slot) {
        const ReferenceRecord& r = ocr_record(slot);
        // Compares the character the record draws, not its bare code, and returns what the lookup
        // gives for that code rather than this slot, so records sharing a code resolve alike.
        if (drawn_character(r.code, r.display_char) == c) return ocr_find_reference(r.code);
    }
    return kNoRecord;
}

std::string shown(char32_t c)
{
    // The quotes keep a confused blank visible when spaces are scored.
    std::string s = "'";
    append_utf8(&s, c);
    return s + "'";
}

}  // namespace

int character_pair_error(char32_t truth, char32_t read)
{
    const uint16_t reference = reference_of(truth);
    const uint16_t sample = reference_of(read);
    if (reference == kNoRecord || sample == kNoRecord) return -1;
    // The sample comes first here: the read character is measured against the truth's reference.
    return pair_error(sample, reference).total;
}

std::string score_report(const Score& score, const std::vector<std::string>& font_paths, size_t most)
{
    std::string out = cer_line(score) + "\n";
    out += "substitutions=" + std::to_string(score.substitutions) + " deletions=" +
           std::to_string(score.deletions) + " insertions=" + std::to_string(score.insertions) + "\n";
    // Without substitutions no font is read, and the engine keeps the font it had.
    if (score.confusions.empty()) return out;
    const size_t shown_count = std::min(most, score.confusions.size());
    // -1 marks a confusion no font has answered yet; it prints as "-" if it stays so.
    std::vector<int> pairs(shown_count, -1);
    for (const std::string& path : font_paths) {
        std::string error;
        // A font that fails to read is passed over, and the others still count.
        if (!read_font_file(path, &error)) continue;
        // Must follow each read and precede the pair errors, which are to be taken at the reset
        // limits.
        reset_error_limits();
        for (size_t i = 0; i < shown_count; ++i)
            if (pairs[i] < 0) pairs[i] = character_pair_error(score.confusions[i].truth, score.confusions[i].read);
    }
    out += "confusions (truth -> read: count, pair error in the font):\n";
    for (size_t i = 0; i < shown_count; ++i) {
        const Confusion& c = score.confusions[i];
        const int pair = pairs[i];
        out += "  " + shown(c.truth) + " -> " + shown(c.read) + ": " + std::to_string(c.count) +
               ", pair error " + (pair < 0 ? "-" : std::to_string(pair)) + "\n";
    }
    return out;
}
