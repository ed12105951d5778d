#include "ocr/engine.h"

OcrEngine ocr;

// A fresh engine knows no font: FontBuffer zero, no code maps to a record, no
// file is open, no best candidate, no cached dilation, nothing measured.
OcrEngine::OcrEngine()
    : font{},
      popcount{},
      record_count(0),
      sample{},
      zone_counts{},
      all_aborted(true),
      dilated_reference{}
{
    for (uint16_t& entry : code_table) entry = kNoRecord;
    for (uint8_t& entry : position_errors) entry = kNotMeasured;
}
