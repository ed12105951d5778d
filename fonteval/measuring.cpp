/*
 * Wraps the engine's load and compare calls for the evaluations. The results stay in
 * ocr.position_errors until the next measurement, so the reference side has to be saved before the
 * sample side is measured; total_error then joins the two.
 */
#include "fonteval/measuring.h"

#include <cstring>

#include "fonteval/evaluation_state.h"
#include "ocr/ocr.h"
#include "ocr/pair_sides.h"

namespace {
constexpr uint8_t kFullWidth = 32;
constexpr uint8_t kFullHeight = 32;
constexpr uint16_t kBitmapStride = 4;
}  // namespace

void load_record_as_sample(const ReferenceRecord& record)
{
    ocr_load_sample(reinterpret_cast<const uint8_t*>(record.bitmap), 0, kFullWidth,
                    kFullHeight, kBitmapStride);
}

void load_copy_as_sample(int16_t start, uint8_t shift)
{
    // A negative start stays inside the copy because first_row() lies 13 bytes into it.
    const uint8_t* source = evaluation.displaced_copy.first_row() + start;
    ocr_load_sample(source, shift, kFullWidth, kFullHeight, DisplacedCopy::kRowBytes);
}

void measure_against(uint8_t code, uint8_t side)
{
    // The engine's two outputs are dropped: callers read ocr.position_errors instead.
    uint16_t record = kNoRecord;
    bool all_aborted = false;
    ocr_compare(code, side, &record, &all_aborted);
}

void measure_against_at(uint8_t code, uint8_t side, uint8_t position)
{
    uint16_t record = kNoRecord;
    bool all_aborted = false;
    ocr_compare_at(code, side, position, &record, &all_aborted);
}

void save_reference_side_errors()
{
    std::memcpy(evaluation.saved_errors, ocr.position_errors, sizeof evaluation.saved_errors);
}

void note_best_partial(uint8_t error)
{
    evaluation.best_error = error;
    // candidate_code must already name the sample just measured, since error, code and saved
    // errors are kept as one set.
    evaluation.best_candidate = evaluation.candidate_code;
    save_reference_side_errors();
}

uint8_t total_error()
{
    return combine_sides(evaluation.saved_errors, ocr.position_errors).total;
}
