// The MRZ alphabet and the font's confusable pairs.
#include "tools/ocrpage/mrz_reading.h"

#include <algorithm>

#include "ocr/ocr.h"
#include "tools/ocrpage/recognize_frame.h"
#include "tools/ocrpage/sample_frame.h"
#include "tools/ocrpage/text_output.h"

std::vector<uint8_t> mrz_codes()
{
    std::vector<uint8_t> codes{'<'};
    for (uint8_t c = '0'; c <= '9'; ++c) codes.push_back(c);
    for (uint8_t c = 'A'; c <= 'Z'; ++c) codes.push_back(c);
    return codes;
}

std::vector<MrzPair> font_confusable_pairs()
{
    std::vector<MrzPair> pairs;
    const BestMatch saved = ocr.best;
    for (uint8_t digit = '0'; digit <= '9'; ++digit) {
        const uint16_t d = ocr_find_reference(digit);
        if (d == kNoRecord) continue;
        for (uint8_t letter = 'A'; letter <= 'Z'; ++letter) {
            const uint16_t l = ocr_find_reference(letter);
            if (l == kNoRecord) continue;
            ocr_load_sample(reinterpret_cast<const uint8_t*>(ocr_record(l).bitmap), 0, 32, kFrameSide, 4);
            ocr.best.match_error = 0xFF;
            if (pair_total(d) <= kConfusablePairTotal) pairs.push_back({char32_t{digit}, char32_t{letter}});
        }
    }
    ocr.best = saved;
    return pairs;
}

std::vector<std::vector<bool>> doubtful_characters(const PageReading& reading)
{
    std::vector<std::vector<bool>> out(1);
    for_each_printed(
        reading,
        [&](int32_t blanks, const CharReading& r) {
            out.back().insert(out.back().end(), static_cast<size_t>(std::max(0, blanks)), false);
            out.back().push_back(r.how != HowFound::accepted || r.by_proportions || r.by_pixels);
        },
        [&] { out.emplace_back(); });
    out.pop_back();
    return out;
}
