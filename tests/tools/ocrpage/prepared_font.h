// A font of the repository prepared for reading in a fresh engine, as the
// reader prepares the font it is given.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ocr/ocr.h"
#include "tests/support/paths.h"
#include "tools/ocrpage/reading_font.h"
#include "tools/ocrpage/sample_frame.h"

inline FontGeometry prepared_font(const std::string& font, const std::vector<uint8_t>& codes = {})
{
    ocr = OcrEngine{};
    FontGeometry geometry;
    std::string error;
    EXPECT_TRUE(prepare_reading_font(source_path(font), codes, &geometry, &error)) << error;
    return geometry;
}

// A reference of the font in the engine as a frame read from the page.
inline SampleFrame frame_of(uint8_t code)
{
    SampleFrame frame;
    std::memcpy(frame.rows, ocr_record(ocr_find_reference(code)).bitmap, sizeof frame.rows);
    return frame;
}
