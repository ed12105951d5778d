// The pair table for programs: CSV with one row per ordered pair of
// distinct references, or JSON with the references, their nearest
// neighbours, the pairs and the records left out.
//
// Numbers are the engine's own: a side that reached the abort limit of 99
// counts 254, a total of 255 means no position had a usable sum (and then
// the position is empty, or null). Display characters are written as the
// console shows them (CP437), in UTF-8; a reference without one gets an
// empty string.
#pragma once

#include <cstdio>
#include <string>

#include "tools/fontreport/pair_table.h"

// Header row reference_code,reference_char,candidate_code,candidate_char,
// total_error,position,partial_error,nearest,variants; rows with the
// reference outer, both in file order. nearest is 1 on the row of the
// reference's nearest neighbour; variants is 1 when the two references are
// variants of one character.
void write_csv(const PairTable& table, FILE* out);

// One object: font, references (slot, code, char, nearest: code, char and
// total_error, or null), pairs (as the CSV's rows), left_out (slot, code,
// reason, and the slot of the record that counts for a hidden one).
void write_json(const PairTable& table, const std::string& font_path, FILE* out);

// The display character as UTF-8; empty for 0.
std::string display_text(uint8_t display);
