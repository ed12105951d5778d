// Small fonts for engine tests: records built field by field, written to a
// scratch directory as font files or placed straight into FontBuffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ocr/ocr.h"

namespace font_fixture {

// One record with the given code; other fields zero, bitmap empty.
inline ReferenceRecord record(uint8_t code)
{
    ReferenceRecord r{};
    r.code = code;
    return r;
}

// A header whose bytes are 1, 2, 3, ... so that each byte is recognisable.
inline std::vector<uint8_t> header_bytes()
{
    std::vector<uint8_t> header(kHeaderBytes);
    for (int i = 0; i < kHeaderBytes; ++i) header[i] = static_cast<uint8_t>(i + 1);
    return header;
}

// Header, the records, and the single end-mark byte.
inline std::vector<uint8_t> file_bytes(const std::vector<ReferenceRecord>& records)
{
    std::vector<uint8_t> bytes = header_bytes();
    for (const ReferenceRecord& r : records) {
        const auto* p = reinterpret_cast<const uint8_t*>(&r);
        bytes.insert(bytes.end(), p, p + kRecordBytes);
    }
    bytes.push_back(kEndMark);
    return bytes;
}

inline std::vector<ReferenceRecord> records_with_codes(const std::vector<uint8_t>& codes)
{
    std::vector<ReferenceRecord> records;
    for (uint8_t code : codes) records.push_back(record(code));
    return records;
}

// Puts header, records and end mark into a fresh engine's FontBuffer and runs
// OCR0; the result of OCR0.
inline bool install(const std::vector<ReferenceRecord>& records)
{
    ocr = OcrEngine{};
    const std::vector<uint8_t> bytes = file_bytes(records);
    auto* font = reinterpret_cast<uint8_t*>(&ocr.font);
    for (size_t i = 0; i < bytes.size() && i < kFontBufferBytes; ++i) font[i] = bytes[i];
    return OCR0();
}

}  // namespace font_fixture
