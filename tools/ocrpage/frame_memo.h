// The readings of the frames a page has shown, by their pixels. A page sets
// its characters in one face at a few sizes, so the same frame comes again
// and again (the fillers of a zone, the letters of a line read at a second
// scale), and the search gives it the same reading each time, the font in
// the engine being the same.
#pragma once

#include <cstdint>

#include "tools/ocrpage/recognize_frame.h"
#include "tools/ocrpage/sample_frame.h"

struct FrameMemo {
    // Frames kept, each in the place its pixels pick: a later frame that
    // picks the place takes it. Fixed, so that keeping costs no allocation.
    static constexpr uint32_t kPlaces = 256;
    struct Kept {
        uint32_t rows[kFrameSide];
        int32_t reject_above;
        bool clipped;
        // The reading as bytes: the places are left unwritten until used,
        // so that a memo never read costs no memory.
        alignas(CharReading) unsigned char reading[sizeof(CharReading)];
    };
    bool used[kPlaces] = {};
    Kept kept[kPlaces];
};

// Forgets every reading kept: the font in the engine may change.
void forget_frames(FrameMemo* memo);

// read_frame(frame, reject_above), from the memo when the frame was read
// with the same reject_above since it was last forgotten.
CharReading read_frame_kept(FrameMemo* memo, const SampleFrame& frame, int reject_above);
