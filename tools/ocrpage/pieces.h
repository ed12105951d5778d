// How many separate pieces a character's ink is in: "=" and ":" are two,
// "<" one. The measurement forgives a pixel everywhere and so cannot see a
// gap; a flat cut's "<" can measure nearer "=" than the font's own "<",
// although its ink is one piece and "=" never is.
#pragma once

#include <cstdint>

#include "ocr/font.h"

struct PieceCounts {
    // 1 + the count of the reference in a slot, or 0 until counted: zero
    // throughout, a table kept in static storage costs no memory until
    // it is used.
    int8_t plus_one[kWholeSlots] = {};
    void forget()
    {
        for (int8_t& p : plus_one) p = 0;
    }
};

// The 8-connected pieces of a 32 x 32 bitmap (bit 0 the leftmost pixel).
int count_pieces(const uint32_t* rows);

// The 8-connected pieces of the reference in `slot`, counted on first
// asking and kept.
int pieces_of(PieceCounts* counts, uint16_t slot);

// Of the references of one piece, the one whose pair total with the loaded
// sample is lowest, and that total; kNoRecord when the font has none.
uint16_t best_single_piece(PieceCounts* counts, int* total);
