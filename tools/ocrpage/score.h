// Scoring a reading against the true text: the character error rate, the
// kinds of errors and the pairs of characters confused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Confusion {
    char32_t truth;
    char32_t read;
    uint32_t count;
};

struct Score {
    uint32_t chars = 0;          // characters of the truth as compared
    uint32_t substitutions = 0;
    uint32_t deletions = 0;      // truth characters missing from the reading
    uint32_t insertions = 0;     // read characters the truth does not have
    std::vector<Confusion> confusions;  // substitutions by pair, most frequent first
    bool complete = true;        // false: a line pair too long to align (see score_reading)

    uint32_t errors() const { return substitutions + deletions + insertions; }
    // Errors over the truth's characters, in per cent (0 for an empty truth
    // read as empty, 100 per error character when the truth is empty).
    double cer() const;
};

// The text as it is compared: carriage returns dropped, blanks at the ends
// of lines dropped and, unless keep_spaces, all other blanks too (with
// keep_spaces the blanks that indent a line count); empty lines dropped; the lines joined by "\n", which counts as a character.
std::u32string scoring_text(const std::u32string& text, bool keep_spaces);

// The edit distance between the two texts as scoring_text gives them, with
// its substitutions, deletions and insertions. Texts that would make a very
// large table are aligned line by line; a pair of lines that would still
// make one is not aligned at all, and `complete` is false (the counts then
// leave those lines out: the score is no score).
Score score_reading(const std::u32string& read, const std::u32string& truth, bool keep_spaces);

// The closing line: "cer=P% errors=E chars=N", P with two decimals.
std::string cer_line(const Score& score);
