// Validation of a freshly read font and the two lookup tables it needs.
#include <bit>

#include "ocr/ocr.h"

namespace {

// Slots whose first two bytes (mark and code) lie inside FontBuffer: the 113
// whole slots and the partial slot 113.
constexpr uint16_t kScannedSlots = kWholeSlots + 1;

const uint8_t* slot_bytes(uint16_t slot)
{
    return reinterpret_cast<const uint8_t*>(&ocr.font) + kHeaderBytes + slot * kRecordBytes;
}

// The slot of the first end mark, or kNoRecord when no slot held by the
// buffer starts with one.
uint16_t find_end_mark()
{
    for (uint16_t slot = 0; slot < kScannedSlots; ++slot) {
        if (slot_bytes(slot)[0] == kEndMark) return slot;
    }
    return kNoRecord;
}

}  // namespace

// Checks that the font in FontBuffer ends with an end mark inside the buffer
// and builds the popcount table, the code table and record_count.
// Notes:
//   1. record_count and the cached reference dilation are reset on every
//      call, accepted or not.
//   2. The font is valid exactly when one of slots 0 to 113 starts with
//      0xFF; nothing else of the records is examined.
//   3. Each code maps to its first record in file order; code 255 never
//      maps to a record.
//   4. A rejected font leaves every code unmapped, so no stale entry of an
//      earlier font can reach into the new buffer.
bool OCR0()
{
    ocr.record_count = 0;
    reset_dilated_reference();
    for (int v = 0; v < 256; ++v) {
        ocr.popcount[v] = static_cast<uint8_t>(std::popcount(static_cast<unsigned>(v)));
    }
    for (uint16_t& entry : ocr.code_table) entry = kNoRecord;

    const uint16_t end = find_end_mark();
    if (end == kNoRecord) return false;
    for (uint16_t slot = 0; slot < end; ++slot) {
        const uint8_t code = slot_bytes(slot)[1];
        if (code != 0xFF && ocr.code_table[code] == kNoRecord) ocr.code_table[code] = slot;
    }
    ocr.record_count = static_cast<uint8_t>(end);
    return true;
}

// The slot of the first record with this code, or kNoRecord; valid after a
// successful OCR0 on the font now in FontBuffer.
uint16_t ocr_find_reference(uint8_t code)
{
    return ocr.code_table[code];
}
