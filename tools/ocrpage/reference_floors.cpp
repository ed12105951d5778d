// Floors under the pair totals of the font's references.
#include "tools/ocrpage/reference_floors.h"

#include "ocr/ocr.h"
#include "ocr/sample.h"

namespace {

InkCounts counts_of(const ReferenceRecord& r, uint8_t first, uint8_t rows)
{
    uint32_t dilated[34];
    dilate_rows(r.bitmap, 32, dilated);
    return ink_counts_of(r.bitmap, first, rows, dilated);
}

}  // namespace

InkCounts reference_counts_of(uint16_t slot)
{
    const ReferenceRecord& r = ocr_record(slot);
    return counts_of(r, static_cast<uint8_t>(r.top_offset / 4), r.ink_height);
}

InkCounts sample_counts_of(uint16_t slot)
{
    return counts_of(ocr_record(slot), 0, 32);
}

const InkCounts& sample_counts_of(SampleCounts* table, uint16_t slot)
{
    if (!table->known[slot]) {
        table->counts[slot] = sample_counts_of(slot);
        table->known[slot] = true;
    }
    return table->counts[slot];
}

// A side that reaches its abort limit counts 254 at that position, so a
// total is either the least sum of the two sides' counts or 254 and more.
bool pair_total_above(const InkCounts& reference, const InkCounts& sample, int most)
{
    return pair_error_floor_reaches(reference, sample, static_cast<unsigned>(most + 1));
}
