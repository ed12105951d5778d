// The frames and readings of the characters a page has shown, by their
// ink. A page sets its characters in one face at a few sizes, so the same
// ink comes again and again (the fillers of a zone, the letters of a line
// read at a second scale, a character framed again to decide between
// look-alikes), and framed and searched the same way it reads the same,
// the font in the engine being the same.
#pragma once

#include <cstdint>

#include "tools/imageio/bitmap.h"
#include "tools/ocrpage/recognize_frame.h"
#include "tools/ocrpage/sample_frame.h"

struct FrameMemo {
    // Characters kept, found by the place their ink picks: a later one that
    // picks a taken place takes its room. The rooms fill in order, so that
    // a page of few characters touches little memory. Fixed, so that keeping
    // costs no allocation; a character of more ink bytes, or one whose place
    // is free once every room is taken, is framed and read each time.
    static constexpr uint32_t kPlaces = 512;
    static constexpr uint32_t kRooms = 256;
    static constexpr uint32_t kMostInkBytes = 320;
    // Zero throughout, so that a memo in static storage is set up before
    // the program starts and costs no memory until a room is used.
    struct Kept {
        uint32_t width = 0, height = 0;
        double scale = 0;
        int32_t below = 0, baseline_row = 0;
        uint8_t bits[kMostInkBytes] = {};
        // The frame and, once read, its reading, as bytes: the rooms are
        // left unwritten until used, so that a memo never read costs no
        // memory.
        alignas(SampleFrame) unsigned char frame[sizeof(SampleFrame)] = {};
        bool read = false;
        int32_t reject_above = 0;
        alignas(CharReading) unsigned char reading[sizeof(CharReading)] = {};
    };
    uint16_t room_at[kPlaces] = {};  // 1 + the room of the place, or 0
    uint32_t rooms_taken = 0;
    Kept kept[kRooms];
};

// Forgets every frame and reading kept: the font in the engine may change.
void forget_frames(FrameMemo* memo);

// frame_at_scale(ink, below, scale, baseline_row), from the memo when the
// same ink was framed so since it was last forgotten.
SampleFrame frame_kept(FrameMemo* memo, const Bitmap& ink, int32_t below, double scale, int32_t baseline_row);

// read_frame(frame_at_scale(ink, below, scale, baseline_row), reject_above),
// from the memo when the same ink was read so since it was last forgotten.
CharReading read_character_kept(FrameMemo* memo, const Bitmap& ink, int32_t below, double scale,
                                int32_t baseline_row, int reject_above);
