// The floors that spare the tables of twins, look-alikes and confusable
// pairs their measurements: wherever a floor says a pair lies above a
// total, the pair's total, measured at the limits the reader derives, does
// (a side that aborts counts 254), for every pair of each bundled font.
#include <gtest/gtest.h>

#include <string>

#include "ocr/ocr.h"
#include "tests/tools/ocrpage/prepared_font.h"
#include "tools/ocrpage/look_alikes.h"
#include "tools/ocrpage/mrz_reading.h"
#include "tools/ocrpage/recognize_frame.h"
#include "tools/ocrpage/reference_floors.h"
#include "tools/ocrpage/sample_frame.h"
#include "tools/ocrpage/twins.h"

namespace {

TEST(OcrpageReferenceFloors, APairAboveByItsFloorMeasuresAbove)
{
    for (const char* font : {"samples/ocr-b.fnt", "samples/ocr-a.fnt", "samples/dejavu-sans-mono.fnt", "samples/sample.fnt"}) {
        prepared_font(font);
        static SampleCounts samples;
        samples = SampleCounts{};
        int spared = 0;
        for (uint16_t a = 0; a < ocr.record_count; ++a) {
            if (ocr_find_reference(ocr_record(a).code) != a) continue;
            const InkCounts reference = reference_counts_of(a);
            for (uint16_t b = 0; b < ocr.record_count; ++b) {
                ocr_load_sample(reinterpret_cast<const uint8_t*>(ocr_record(b).bitmap), 0, 32, kFrameSide, 4);
                ocr.best.match_error = 0xFF;
                const int total = pair_total(a);
                for (int most : {kTwinTotal, kLookAlikeTotal, kConfusablePairTotal, 0, 100}) {
                    if (!pair_total_above(reference, sample_counts_of(&samples, b), most)) continue;
                    ++spared;
                    ASSERT_GT(total, most) << font << ": reference " << a << ", sample " << b;
                }
            }
        }
        EXPECT_GT(spared, 0) << font;
    }
}

}  // namespace
