// A photographed document on what it lay on: the table, the hand or the
// scanner lid around a card is darker than its paper, and cut to bi-level
// it would be one vast component of "ink" whose ragged edge breaks into
// specks along every line of the card.
#pragma once

#include <cstdint>

#include "tools/imageio/greymap.h"

// The surround is found only when this share of the page's border, or
// more, is darker than the threshold: a scan's white margins have none,
// and light falling off across a page darkens one side of it, not most of
// its border.
constexpr double kLeastSurroundedBorder = 0.7;
// Its ragged edge, a few pixels of shadow and blur, goes with it.
constexpr int kSurroundEdge = 3;

// Whether at least kLeastSurroundedBorder of the page's border is darker
// than `threshold`.
bool surrounded(const Greymap& grey, uint8_t threshold);

// Lays paper (`paper`, the page's paper grey) over every pixel darker than
// `threshold` that is connected to the page's border through such pixels
// (4-connected), and over kSurroundEdge pixels around them. True when it
// did: when at least kLeastSurroundedBorder of the border was dark.
bool clear_surround(Greymap* grey, uint8_t threshold, uint8_t paper);
