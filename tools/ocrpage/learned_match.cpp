#include "tools/ocrpage/learned_match.h"

#include <algorithm>

#include "ocr/ocr.h"
#include "tools/ocrpage/page_reading.h"
#include "tools/ocrpage/reading_font.h"
#include "tools/ocrpage/score.h"
#include "tools/ocrpage/text_output.h"
#include "text/utf8.h"

LearnedMatch match_learned_font(const Bitmap& page, const std::u32string& truth)
{
    LearnedMatch match;
    // Reading orders and centres the references and marks them: the
    // learned font is kept aside and put back whole.
    static decltype(ocr.font) learned;
    learned = ocr.font;
    FontGeometry geometry;
    std::string error;
    constinit static PageReading reading;
    reading = PageReading{};
    if (prepare_loaded_font({}, &geometry, &error)) {
        read_page(page, geometry, ReadOptions{}, &reading);
        match.page_characters = static_cast<uint32_t>(reading.chars.size());
        std::u32string read;
        from_utf8(reading_text(reading, "\xEF\xBF\xBD"), &read, &error);
        const Score score = score_reading(read, truth, false);
        const uint32_t missed = score.substitutions + score.deletions;
        // Line ends count as characters of the comparison, not of the page.
        const uint32_t compared = score.chars - static_cast<uint32_t>(std::count(truth.begin(), truth.end(), U'\n'));
        match.matched = score.complete && compared > missed ? std::min(compared - missed, match.page_characters) : 0;
    }
    ocr.font = learned;
    OCR0();
    return match;
}
