#include "ocr/engine.h"

#include "ocr/measure_kernels.h"

OcrEngine ocr;

// A fresh engine knows no font: FontBuffer zero, no code maps to a record, no
// file is open, no best candidate, no cached dilation, nothing measured. It
// counts with the fastest kernel of the processor.
OcrEngine::OcrEngine()
    : font{},
      popcount{},
      record_count(0),
      sample{},
      zone_counts{},
      all_aborted(true),
      dilated_reference{},
      kernel(fastest_kernel())
{
    for (uint16_t& entry : code_table) entry = kNoRecord;
    for (uint8_t& entry : position_errors) entry = kNotMeasured;
}
