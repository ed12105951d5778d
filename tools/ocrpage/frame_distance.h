// How far a frame's pixels lie from a reference's, each allowed to move by
// a pixel: the look-alike decision and the learning of a page's cut both
// weigh shapes so.
#pragma once

#include <cstdint>

#include "ocr/font.h"
#include "tools/ocrpage/sample_frame.h"

// Row y of the frame moved dx columns (positive: towards higher bits); 0
// above and below the frame.
inline uint32_t shifted_row(const SampleFrame& f, int32_t y, int32_t dx)
{
    if (y < 0 || y >= kFrameSide) return 0;
    return dx >= 0 ? f.rows[y] << dx : f.rows[y] >> -dx;
}

// A pixel of one that the other has no ink within a pixel of is shape, not
// the jitter of resampling along a stroke's edge: it weighs this many
// edge pixels.
constexpr int kFarWeight = 16;

// The pixels in which a frame and a reference differ, the frame moved by
// at most a pixel each way, pixels far from the other's ink weighing most.
int pixels_apart(const SampleFrame& frame, const ReferenceRecord& ref);
