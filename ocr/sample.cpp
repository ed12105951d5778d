// Sample preparation: the sample cut out of the caller's rows, its 3 x 3
// dilation and its zone density code.
#include "ocr/sample.h"

#include <cstddef>
#include <cstring>

#include "ocr/ocr.h"
#include "ocr/sample_kernels.h"

namespace {

constexpr int kFrameRows = 32;

// The bytes 0 to 5 of a 48-bit source row that hold bits shift to
// shift + width - 1; only these are read.
struct RowWindow {
    uint8_t first;
    uint8_t last;   // first > last: nothing to read
};

RowWindow row_window(uint8_t shift, uint8_t width)
{
    const unsigned last_bit = shift + width - 1u;
    return {static_cast<uint8_t>(shift / 8), static_cast<uint8_t>(last_bit / 8 < 5 ? last_bit / 8 : 5)};
}

uint32_t cut_row(const uint8_t* row, RowWindow window, uint8_t shift, uint32_t high_mask)
{
    uint64_t bits = 0;
    for (unsigned b = window.first; b <= window.last; ++b) bits |= uint64_t{row[b]} << (8 * b);
    bits = shift < 64 ? bits >> shift : 0;
    return static_cast<uint32_t>(bits & 0xFFFF) | (static_cast<uint32_t>(bits >> 16) & high_mask) << 16;
}

uint32_t load_row32(const uint8_t* row)
{
    uint32_t value;
    std::memcpy(&value, row, sizeof value);
    return value;
}

// The eight bytes from lo_error_abort on (lo_error_abort, flags,
// display_char, top_offset, zone_low and zone_high, all of the record), the
// flags in bits 8-15: an aligned word, which the processor reads faster than
// a word that starts at the flags byte.
inline uint64_t flags_word(const ReferenceRecord& record)
{
    static_assert(offsetof(ReferenceRecord, lo_error_abort) % 8 == 0 && offsetof(ReferenceRecord, flags) == 9);
    static_assert(offsetof(ReferenceRecord, lo_error_abort) + 8 <= sizeof(ReferenceRecord));
    uint64_t word;
    std::memcpy(&word, &record.lo_error_abort, sizeof word);
    return word;
}

// Bits 0 and 1 of flags in every record before the end mark: a new sample
// starts a new recognition. The records are those OCR0 counted; mostly no
// mark is set, so the flags are looked at before any is written.
void clear_search_marks()
{
    const unsigned records = ocr.record_count < kWholeSlots ? ocr.record_count : kWholeSlots;
    ReferenceRecord* slots = ocr.font.slots;
    // One load a record, into eight words so that the loads do not wait on
    // one another.
    uint64_t seen[8] = {};
    unsigned i = 0;
    for (; i + 8 <= records; i += 8) {
#pragma GCC unroll 8
        for (unsigned k = 0; k < 8; ++k) seen[k] |= flags_word(slots[i + k]);
    }
    for (; i < records; ++i) seen[0] |= flags_word(slots[i]);
    const uint64_t any = (seen[0] | seen[1] | seen[2] | seen[3]) | (seen[4] | seen[5] | seen[6] | seen[7]);
    if (((any >> 8) & kSearchMarks) == 0) return;
    for (i = 0; i < records; ++i) slots[i].flags &= static_cast<uint8_t>(~kSearchMarks);
}

}  // namespace

// Loads the sample from the caller's rows.
//   source: first byte of the first source row; each row is read as a
//           48-bit little-endian value.
//   shift: low-order bits of each row to drop (0-16); source bit `shift`
//          becomes sample column 0.
//   width: columns kept (16-32); columns from `width` on are cleared.
//   row_count: rows to load (1-32); stride: bytes from row to row.
// Notes:
//   1. Only the source bytes holding bits shift to shift + width - 1 of a
//      row are read: a 4-byte-a-row bitmap read with shift 0 and width 32
//      is never read past its rows.
//   2. Rows from row_count on are zero; leading_empty_rows counts the rows
//      before the first inked one (row_count when none is inked), ink_end
//      is one past the last inked one.
//   3. Resets BestMatch and clears bits 0 and 1 of flags in every record
//      before the end mark (the records that OCR0 counted).
//   4. Arguments out of range are brought into it (row_count at most 32,
//      width 16 to 32), so nothing is written outside the sample.
void ocr_load_sample(const uint8_t* source, uint8_t shift, uint8_t width, uint8_t row_count,
                     uint16_t stride)
{
    ocr.best = BestMatch{0, 0xFF, kNoRecord};
    prepare_sample(source, shift, width, row_count, stride);
    clear_search_marks();
}

// ocr_load_sample without the reset of BestMatch and of the search marks.
void prepare_sample(const uint8_t* source, uint8_t shift, uint8_t width, uint8_t row_count, uint16_t stride)
{
    if (row_count > kFrameRows) row_count = kFrameRows;
    if (width < 16) width = 16;
    if (width > 32) width = 32;
    SampleImage& sample = ocr.sample;
    sample.row_count = row_count;
    const uint32_t high_mask = (1u << (width - 16)) - 1;

    if (shift == 0 && width == 32 && row_count == kFrameRows && stride == 4 && ocr.kernel >= Kernel::avx2) {
        // A record's bitmap, as the evaluations load it: one pass.
        const PreparedBitmap prepared =
            ocr.kernel == Kernel::avx512 ? prepare_bitmap_avx512(source, sample.rows, sample.dilated, ocr.zone_counts)
                                         : prepare_bitmap_avx2(source, sample.rows, sample.dilated, ocr.zone_counts);
        const uint32_t inked = prepared.inked;
        sample.zone_low = prepared.words.low;
        sample.zone_high = prepared.words.high;
        sample.leading_empty_rows = inked == 0 ? kFrameRows : static_cast<uint8_t>(__builtin_ctz(inked));
        sample.ink_end = inked == 0 ? kFrameRows : static_cast<uint8_t>(32 - __builtin_clz(inked));
    } else {
        if (row_count != kFrameRows) std::memset(sample.rows, 0, sizeof sample.rows);
        if (shift == 0 && width == 32) {
            for (unsigned i = 0; i < row_count; ++i) sample.rows[i] = load_row32(source + i * stride);
        } else {
            const RowWindow window = row_window(shift, width);
            for (unsigned i = 0; i < row_count; ++i) {
                sample.rows[i] = cut_row(source + i * stride, window, shift, high_mask);
            }
        }
        uint8_t empty = 0;
        while (empty < row_count && sample.rows[empty] == 0) ++empty;
        sample.leading_empty_rows = empty;
        uint8_t end = row_count;
        while (end > empty && sample.rows[end - 1] == 0) --end;
        sample.ink_end = end;
        dilate_rows(sample.rows, row_count, sample.dilated);
        compute_zone_code(sample.rows, nullptr, nullptr);
    }
    sample.first_ink_offset = static_cast<uint8_t>(sample.leading_empty_rows * 4);
}

// Dilates n rows (frame rows 0 to n - 1) by 3 x 3 into the 34-row area of
// frame rows -1 to 32 (area[r + 1] is row r).
// Notes:
//   1. Each ink pixel inks its eight neighbours; pixels pushed past column 0
//      or 31 are lost, nothing wraps.
//   2. n above 32 is taken as 32.
void dilate_rows(const uint32_t* rows, uint8_t n, uint32_t* area)
{
    if (ocr.kernel == Kernel::avx512) {
        dilate_rows_avx512(rows, n, area);
    } else if (ocr.kernel == Kernel::avx2) {
        dilate_rows_avx2(rows, n, area);
    } else {
        dilate_rows_plain(rows, n, area);
    }
}

// Counts the set pixels of each 8 x 8 zone of 32 rows into zone_counts and
// builds the ZoneCode: bit z of the low word is the low bit of zone z's
// density class, bit z of the high word its high bit. Zone z = 4p + q for
// column band p (byte p of each row) and row band q (rows 8q to 8q + 7).
// The words go to the sample's ZoneCode and, when asked for, to the caller.
void compute_zone_code(const uint32_t* bitmap, uint16_t* low, uint16_t* high)
{
    const ZoneWords words = ocr.kernel >= Kernel::avx2 ? zone_code_avx2(bitmap, ocr.zone_counts)
                                                       : zone_code_table(bitmap, ocr.popcount, ocr.zone_counts);
    ocr.sample.zone_low = words.low;
    ocr.sample.zone_high = words.high;
    if (low != nullptr) *low = words.low;
    if (high != nullptr) *high = words.high;
}
