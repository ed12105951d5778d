// A font file as typed at the prompt: read with font_read, validated by
// OCR0, its tables checked, and when accepted taken through the
// recognition search and both derivations. (The evaluations' reports have
// a target of their own: evaluation_target.cpp.)
//
// The input is the whole file. The header bytes, which no routine reads,
// choose what is done with the font:
//   5: the record loaded as the sample    6-8: shift, width, rows of it
//   9: the search's start code           10: skip_tried    11: position
//  12: the code the derivations take     13, 14: bit 0 set: all references
#include <algorithm>
#include <cstring>
#include <string>

#include "ocr/measure_kernels.h"
#include "ocr/ocr.h"
#include "platform/dos_files.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr int kScannedSlots = kWholeSlots + 1;

struct Harness {
    ScriptConsole console;
    InputFile file;
    FontBuffer as_read;  // the font as the read left it, for every new run
};

Harness& harness()
{
    static Harness* h = new Harness;
    return *h;
}

uint8_t header(int i) { return harness().as_read.header[i]; }

const uint8_t* font_bytes() { return reinterpret_cast<const uint8_t*>(&ocr.font); }

// The input's byte at a FontBuffer offset; a file that ends sooner leaves
// zeros behind it.
uint8_t input_byte(const uint8_t* data, size_t size, size_t offset)
{
    return offset < size && offset < kFontBufferBytes ? data[offset] : 0;
}

// The first slot held by the buffer that starts with the end mark, or -1.
int expected_end_slot(const uint8_t* data, size_t size)
{
    for (int slot = 0; slot < kScannedSlots; ++slot)
        if (input_byte(data, size, kHeaderBytes + size_t{kRecordBytes} * slot) == kEndMark) return slot;
    return -1;
}

void check_read(const uint8_t* data, size_t size)
{
    const size_t expected = std::min<size_t>(size, kFontBufferBytes);
    FUZZ_CHECK(ocr.file.bytes_read == expected);
    FUZZ_CHECK(expected == 0 || std::memcmp(font_bytes(), data, expected) == 0);
    for (size_t i = expected; i < kFontBufferBytes; ++i) FUZZ_CHECK(font_bytes()[i] == 0);
}

void check_tables(int end)
{
    FUZZ_CHECK(ocr.record_count == end);
    for (int code = 0; code < 256; ++code) {
        uint16_t first = kNoRecord;
        for (int slot = 0; slot < end && code != 0xFF; ++slot) {
            if (ocr_record(static_cast<uint16_t>(slot)).code == code) {
                first = static_cast<uint16_t>(slot);
                break;
            }
        }
        FUZZ_CHECK(ocr_find_reference(static_cast<uint8_t>(code)) == first);
    }
    for (int v = 0; v < 256; ++v) FUZZ_CHECK(ocr.popcount[v] == __builtin_popcount(v));
}

// The font as read, accepted again, counting with `kernel`.
void fresh_font(Kernel kernel)
{
    ocr.font = harness().as_read;
    ocr.kernel = kernel;
    OCR0();
}

// The record's bitmap in 6-byte rows, loaded with the header's shift,
// width and row count.
void load_sample(uint16_t slot)
{
    static uint8_t rows[32 * 6];
    std::memset(rows, 0, sizeof rows);
    const ReferenceRecord& record = ocr_record(slot);
    for (int r = 0; r < 32; ++r) std::memcpy(rows + 6 * r, &record.bitmap[r], 4);
    const uint8_t shift = header(6) % 17;
    const uint8_t width = static_cast<uint8_t>(16 + header(7) % 17);
    const uint8_t row_count = static_cast<uint8_t>(1 + header(8) % 32);
    ocr_load_sample(rows, shift, width, row_count, 6);

    FUZZ_CHECK(ocr.best.match_error == 0xFF && ocr.best.match_code == 0 && ocr.best.match_record == kNoRecord);
    FUZZ_CHECK(ocr.sample.row_count == row_count);
    for (int r = row_count; r < 32; ++r) FUZZ_CHECK(ocr.sample.rows[r] == 0);
    FUZZ_CHECK(ocr.sample.leading_empty_rows <= row_count);
    for (int s = 0; s < ocr.record_count; ++s)
        FUZZ_CHECK((ocr_record(static_cast<uint16_t>(s)).flags & kSearchMarks) == 0);
}

// Searches on from each accepted record, as a caller that wants every
// acceptable reference does. Each success lowers match_error, so the walk
// ends after at most 256 searches.
void check_recognize()
{
    if (ocr.record_count == 0) {
        static const uint8_t blank[6 * 32] = {};
        ocr_load_sample(blank, 0, 32, 32, 6);
    } else {
        load_sample(static_cast<uint16_t>(header(5) % ocr.record_count));
    }
    uint8_t start = header(9);
    const uint8_t skip_tried = header(10) & 1;
    const uint8_t position = header(11) % 11;  // 9 and 10 lie past the table
    for (int search = 0; search <= 256; ++search) {
        const uint8_t error_before = ocr.best.match_error;
        uint16_t record = kNoRecord;
        const bool accepted = ocr_recognize(start, skip_tried, position, &record);
        FUZZ_CHECK(record == kNoRecord || record < ocr.record_count);
        FUZZ_CHECK(record == ocr.best.match_record);
        FUZZ_CHECK(ocr.best.match_error <= error_before);
        if (!accepted) return;
        FUZZ_CHECK(record != kNoRecord);
        const ReferenceRecord& found = ocr_record(record);
        FUZZ_CHECK(ocr.best.match_code == found.code);
        FUZZ_CHECK(ocr.best.match_error < found.accept_limit);
        FUZZ_CHECK(ocr.best.match_error < error_before);
        FUZZ_CHECK(position < 9);
        start = found.code;
    }
    FUZZ_CHECK(!"the searches did not end");
}

void check_features(uint8_t code)
{
    ocr_derive_features(code);
    for (int s = 0; s < ocr.record_count; ++s) {
        const ReferenceRecord& r = ocr_record(static_cast<uint16_t>(s));
        const bool processed = code == kAllReferences || ocr_find_reference(code) == s;
        if (!processed) continue;
        FUZZ_CHECK(r.ink_height <= 32 && r.ink_width <= 32 && r.left_margin <= 32);
        FUZZ_CHECK(r.top_offset % 4 == 0 && r.top_offset <= 128);
        FUZZ_CHECK(r.ink_height == 0 || r.top_offset / 4 + r.ink_height <= 32);
        FUZZ_CHECK(r.left_margin + r.ink_width <= 32);
        FUZZ_CHECK(r.hi_error_abort <= 30);
    }
}

void check_limits(uint8_t code)
{
    ocr_derive_limits(code);
    for (int c = 1; c <= 253; ++c) {
        if (code != kAllReferences && c != code) continue;
        const uint16_t slot = ocr_find_reference(static_cast<uint8_t>(c));
        if (slot == kNoRecord) continue;
        const ReferenceRecord& r = ocr_record(slot);
        FUZZ_CHECK(r.accept_limit >= 6 && r.accept_limit <= 25);
        FUZZ_CHECK(r.lo_error_abort == (r.accept_limit + 1) / 2);
        FUZZ_CHECK(r.hi_error_abort >= r.accept_limit + 5);
    }
}

void check_font(const uint8_t* data, size_t size)
{
    Harness& h = harness();
    if (!h.file.set(data, size)) return;
    ocr = OcrEngine{};
    std::strcpy(ocr.file.file_name, h.file.name());

    uint16_t handle = kNoHandle;
    const bool read = font_read(&handle);
    FUZZ_CHECK(handle != kNoHandle);
    FUZZ_CHECK(dos_close(handle));
    FUZZ_CHECK(read);
    check_read(data, size);
    h.as_read = ocr.font;

    uint16_t reread = 0;
    FUZZ_CHECK(font_reload(&reread) && reread == ocr.file.bytes_read);
    FUZZ_CHECK(std::memcmp(&ocr.font, &h.as_read, sizeof ocr.font) == 0);

    const int end = expected_end_slot(data, size);
    const bool valid = OCR0();
    FUZZ_CHECK(valid == (end >= 0));
    FUZZ_CHECK(valid || ocr.record_count == 0);
    if (!valid) return;
    check_tables(end);

    fresh_font(fastest_kernel());
    check_recognize();
    const uint8_t code = header(12);
    check_features(header(13) & 1 ? kAllReferences : code);
    check_limits(header(14) & 1 ? kAllReferences : code);
    check_recognize();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    check_font(data, size);
    return 0;
}
