// The font file's layout in memory: a 144-byte header, 144-byte reference
// records, an end mark. All multi-byte values are little-endian, as the
// machine's own.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "font records are used in place as little-endian values");

constexpr uint8_t kEndMark = 0xFF;
constexpr uint16_t kNoRecord = 0xFFFF;
constexpr int kHeaderBytes = 144;
constexpr int kRecordBytes = 144;
constexpr int kWholeSlots = 113;      // slots that FontBuffer holds whole
constexpr int kFontBufferBytes = 16528;

struct ReferenceRecord {
    uint8_t mark;            // 0xFF: the end mark, not a record
    uint8_t code;
    uint8_t ink_height;
    uint8_t reserved;
    uint8_t ink_width;
    uint8_t left_margin;
    uint8_t hi_error_abort;
    uint8_t accept_limit;
    uint8_t lo_error_abort;
    uint8_t flags;           // bit 0: tried bit; bit 1: second search mark
    uint8_t display_char;
    uint8_t top_offset;      // first inked row x 4
    uint16_t zone_low;
    uint16_t zone_high;
    uint32_t bitmap[32];     // top row first; bit 0 the leftmost pixel
};
static_assert(sizeof(ReferenceRecord) == kRecordBytes);
static_assert(offsetof(ReferenceRecord, zone_low) == 12);
static_assert(offsetof(ReferenceRecord, bitmap) == 16);

constexpr uint8_t kTriedBit = 0x01;
constexpr uint8_t kSearchMarks = 0x03;

// Room for 113 whole records and the first 112 bytes of slot 113, so the
// latest end mark lies in the first byte of slot 113.
struct alignas(16) FontBuffer {
    uint8_t header[kHeaderBytes];
    ReferenceRecord slots[kWholeSlots];
    uint8_t last_slot[kFontBufferBytes - kHeaderBytes - kWholeSlots * kRecordBytes];
};
static_assert(sizeof(FontBuffer) == kFontBufferBytes);
