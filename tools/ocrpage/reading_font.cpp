// Preparing a font for reading.
#include "tools/ocrpage/reading_font.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "ocr/ocr.h"
#include "tools/fonts/font_output.h"
#include "tools/ocrpage/popcount_clones.h"

uint8_t* font_slot_bytes(uint16_t slot)
{
    return reinterpret_cast<uint8_t*>(&ocr.font) + kHeaderBytes + size_t{slot} * kRecordBytes;
}

bool keep_codes(const std::vector<uint8_t>& codes, std::string* error)
{
    uint16_t kept = 0;
    for (uint16_t slot = 0; slot < ocr.record_count; ++slot) {
        const ReferenceRecord& r = ocr_record(slot);
        if (std::find(codes.begin(), codes.end(), r.code) == codes.end()) continue;
        // Records only move down, since kept never exceeds slot, so no record still to be looked
        // at is overwritten: keeping slots 1 and 3 fills slots 0 and 1.
        if (kept != slot) std::memcpy(&ocr_record(kept), &r, sizeof r);
        ++kept;
    }
    // With no match nothing has been moved, and the font in the engine is as it was.
    if (kept == 0) {
        *error = "the font has no reference of the characters asked for";
        return false;
    }
    // The end mark after the last kept record, the rest of the old records
    // cleared so that nothing of them lingers past it.
    uint8_t* end = font_slot_bytes(kept);
    std::memset(end, 0, reinterpret_cast<uint8_t*>(&ocr.font + 1) - end);
    *end = kEndMark;
    // The records have been replaced by now, so a failure here does not bring the former font
    // back.
    if (!OCR0()) {
        *error = "the font of the characters asked for is not valid";
        return false;
    }
    return true;
}

// Asked of many pairs of references while their twins and look-alikes are
// found.
OCRPAGE_POPCOUNT_CLONES int reference_ink(const ReferenceRecord& r)
{
    int n = 0;
    for (uint32_t row : r.bitmap) n += std::popcount(row);
    return n;
}

void order_by_ink()
{
    // Static scratch shared by every call, so two calls must not overlap.
    static ReferenceRecord sorted[kWholeSlots];
    const uint16_t n = ocr.record_count;
    uint16_t ink[kWholeSlots];
    uint16_t order[kWholeSlots];
    for (uint16_t slot = 0; slot < n; ++slot) {
        order[slot] = slot;
        ink[slot] = static_cast<uint16_t>(reference_ink(ocr_record(slot)));
    }
    // Sorts slot numbers rather than records, on ink counted beforehand: inks 40, 90, 40 give the
    // order 1, 0, 2, the equal ones staying in file order.
    std::stable_sort(order, order + n, [&](uint16_t a, uint16_t b) { return ink[a] > ink[b]; });
    // The records go through a second array because writing them straight into their new slots
    // would overwrite some not yet copied.
    for (uint16_t k = 0; k < n; ++k) sorted[k] = ocr_record(order[k]);
    for (uint16_t k = 0; k < n; ++k) ocr_record(k) = sorted[k];
    OCR0();
}

bool prepare_loaded_font(const std::vector<uint8_t>& codes, FontGeometry* geometry, std::string* error)
{
    if (ocr.record_count == 0) {
        *error = "the font holds no reference";
        return false;
    }
    // An empty list keeps the whole font. The restriction comes first so that ordering and
    // centring work on the kept references, and the geometry is taken last, from the centred ones.
    if (!codes.empty() && !keep_codes(codes, error)) return false;
    order_by_ink();
    centre_references();
    *geometry = font_geometry();
    return true;
}

bool prepare_reading_font(const std::string& path, const std::vector<uint8_t>& codes,
                          FontGeometry* geometry, std::string* error)
{
    if (!read_font_file(path, error)) return false;
    if (!prepare_loaded_font(codes, geometry, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}
