// Fonts of a few hand-made references placed straight into FontBuffer, and
// bitmaps drawn from blocks and runs of pixels.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ocr/ocr.h"

namespace reference_fixture {

using Bitmap = std::array<uint32_t, 32>;

// Rows top..bottom, columns left..right, both included.
inline Bitmap block(int top, int bottom, int left, int right)
{
    Bitmap b{};
    for (int row = top; row <= bottom; ++row)
        for (int col = left; col <= right; ++col) b[row] |= 1u << col;
    return b;
}

// Adds `count` pixels to a row from column `first` on.
inline Bitmap with_run(Bitmap b, int row, int first, int count)
{
    for (int col = first; col < first + count; ++col) b[row] |= 1u << col;
    return b;
}

struct Reference {
    uint8_t code;
    Bitmap bitmap{};
    uint8_t hi_error_abort = 99;
    uint8_t accept_limit = 0;
    uint8_t display_char = 0;
    uint16_t zone_low = 0x0000;
    uint16_t zone_high = 0xFFFF;
    uint8_t lo_error_abort = 0;
    uint8_t flags = 0;
};

// A fresh engine with these references in slots 0, 1, ... and the end mark
// after them, accepted by OCR0. The band of every record is the whole frame
// (top_offset 0, 32 rows), which counts the same as the inked rows alone.
inline bool install(const std::vector<Reference>& references)
{
    ocr = OcrEngine{};
    size_t slot = 0;
    for (const Reference& ref : references) {
        ReferenceRecord& r = ocr.font.slots[slot++];
        r.mark = 0;
        r.code = ref.code;
        r.ink_height = 32;
        r.top_offset = 0;
        r.hi_error_abort = ref.hi_error_abort;
        r.accept_limit = ref.accept_limit;
        r.lo_error_abort = ref.lo_error_abort;
        r.flags = ref.flags;
        r.display_char = ref.display_char;
        r.zone_low = ref.zone_low;
        r.zone_high = ref.zone_high;
        std::memcpy(r.bitmap, ref.bitmap.data(), sizeof r.bitmap);
    }
    if (slot < kWholeSlots) ocr.font.slots[slot].mark = kEndMark;
    else ocr.font.last_slot[0] = kEndMark;
    return OCR0();
}

inline void load_sample(const Bitmap& b)
{
    ocr_load_sample(reinterpret_cast<const uint8_t*>(b.data()), 0, 32, 32, 4);
}

}  // namespace reference_fixture
