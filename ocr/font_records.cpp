#include "ocr/font_records.h"

#include "ocr/engine.h"

namespace {

constexpr uint8_t kEvaluationLimit = 99;

}  // namespace

ReferenceRecord* find_record_by_code(uint8_t code)
{
    // A font accepted by OCR0 has its end mark at slot kWholeSlots at the
    // latest, so the walk never leaves the whole slots.
    for (int slot = 0; slot < kWholeSlots; ++slot) {
        ReferenceRecord& record = ocr_record(static_cast<uint16_t>(slot));
        if (record.mark == kEndMark) return nullptr;
        if (record.code == code) return &record;
    }
    return nullptr;
}

uint8_t display_char_of(uint8_t code)
{
    if (code > ' ') return code;
    const ReferenceRecord* record = find_record_by_code(code);
    return record != nullptr ? record->display_char : 0;
}

void reset_error_limits()
{
    for (int slot = 0; slot < kWholeSlots; ++slot) {
        ReferenceRecord& record = ocr_record(static_cast<uint16_t>(slot));
        if (record.mark == kEndMark) return;
        record.hi_error_abort = kEvaluationLimit;
        record.lo_error_abort = 0;
    }
}
