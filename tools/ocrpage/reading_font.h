// The font a page is read with, prepared in the engine: read and accepted
// by OCR0, restricted to some codes when asked, its references in order of
// falling ink, centred across, and their features and limits derived again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ocr/font.h"
#include "ocr/ocr.h"
#include "tools/ocrpage/sample_frame.h"

// The first byte of a slot of FontBuffer, 0 to 113: slot 113, past the whole
// records, is the buffer's last part, where the end mark of a full font lies.
uint8_t* font_slot_bytes(uint16_t slot);

// Keeps only the records whose code is in `codes` (in their file order) and
// validates the font again with OCR0.
//   error: none of the codes has a reference.
bool keep_codes(const std::vector<uint8_t>& codes, std::string* error);

// The ink pixels of a reference's bitmap.
int reference_ink(const ReferenceRecord& r);

// The ink of the font's references in the engine, counted once each:
// finding a reference's twins or look-alikes weighs it against every other.
struct ReferenceInks {
    uint16_t plus_one[kWholeSlots] = {};  // 0: not counted yet
};

// reference_ink of the record in `slot` (below kWholeSlots).
inline int reference_ink_of(ReferenceInks* inks, uint16_t slot)
{
    uint16_t& kept = inks->plus_one[slot];
    if (kept == 0) kept = static_cast<uint16_t>(reference_ink(ocr_record(slot)) + 1);
    return kept - 1;
}

// Puts the references in order of falling ink, ties in file order, and
// builds the engine's tables again. The search takes the first reference
// that it can accept, and it measures only the reference's pixels against
// the sample: a reference that is a part of another ("-" of "+", "F" of "E")
// covers that one's samples just as well, so the larger must be tried first.
// Once it has been measured, a smaller reference must beat its error.
void order_by_ink();

// Reads the font file, keeps `codes` when not empty, orders and centres the
// references and gives the font's geometry.
//   error: the file cannot be read, OCR0 rejects it, it holds no
//          reference, or no reference of `codes`.
bool prepare_reading_font(const std::string& path, const std::vector<uint8_t>& codes,
                          FontGeometry* geometry, std::string* error);

// The same for a font already accepted by OCR0 in the engine.
bool prepare_loaded_font(const std::vector<uint8_t>& codes, FontGeometry* geometry, std::string* error);
