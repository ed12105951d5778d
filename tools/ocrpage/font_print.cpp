/*
 * Keeps a byte copy of the global ocr state's record count, code table and font slots, and later
 * tells whether that state still matches it. A print that was never taken matches nothing. Flag
 * bits in kSearchMarks may differ without breaking the match.
 */
#include "tools/ocrpage/font_print.h"

#include <cstddef>
#include <cstring>

#include "ocr/ocr.h"

namespace {

constexpr size_t kFlagsAt = offsetof(ReferenceRecord, flags);

bool same_but_marks(const ReferenceRecord& a, const ReferenceRecord& b)
{
    const auto* x = reinterpret_cast<const uint8_t*>(&a);
    const auto* y = reinterpret_cast<const uint8_t*>(&b);
    // XOR leaves the flag bits that differ and the mask drops the permitted ones; the bytes before
    // and after must be identical.
    return std::memcmp(x, y, kFlagsAt) == 0 && ((x[kFlagsAt] ^ y[kFlagsAt]) & ~kSearchMarks) == 0 &&
           std::memcmp(x + kFlagsAt + 1, y + kFlagsAt + 1, sizeof(ReferenceRecord) - kFlagsAt - 1) == 0;
}

}  // namespace

void take_font_print(FontPrint* print)
{
    print->taken = true;
    print->record_count = ocr.record_count;
    std::memcpy(print->code_table, ocr.code_table, sizeof print->code_table);
    std::memcpy(print->records, ocr.font.slots, sizeof print->records);
}

bool font_print_matches(const FontPrint& print)
{
    if (!print.taken || print.record_count != ocr.record_count ||
        std::memcmp(print.code_table, ocr.code_table, sizeof print.code_table) != 0)
        return false;
    for (int slot = 0; slot < kWholeSlots; ++slot)
        if (!same_but_marks(print.records[slot], ocr.font.slots[slot])) return false;
    return true;
}
