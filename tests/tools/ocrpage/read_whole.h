// A page image read whole, as the program reads it, with one font: the
// text as the program writes it, rejected characters as "?".
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/imageio/page_image.h"
#include "tools/ocrpage/page_pipeline.h"
#include "tools/ocrpage/text_output.h"

inline std::string read_whole(const PageImage& image, const std::string& font, PageReading* reading,
                              PageNotes* notes = nullptr)
{
    std::vector<FontUsed> fonts{{font, {}}};
    PipelineOptions options;
    options.read.reject_above = 40;
    PageNotes own;
    std::string error;
    EXPECT_TRUE(read_page_image_with(image, &fonts, options, reading, notes != nullptr ? notes : &own, &error))
        << error;
    return reading_text(*reading, "?");
}
