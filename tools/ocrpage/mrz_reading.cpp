// The MRZ alphabet and the font's confusable pairs.
#include "tools/ocrpage/mrz_reading.h"

#include <algorithm>

#include "ocr/ocr.h"
#include "tools/ocrpage/recognize_frame.h"
#include "tools/ocrpage/reference_floors.h"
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
    // Each letter's counts as the sample, counted once.
    InkCounts letters[26];
    for (uint8_t letter = 'A'; letter <= 'Z'; ++letter) {
        const uint16_t l = ocr_find_reference(letter);
        if (l != kNoRecord) letters[letter - 'A'] = sample_counts_of(l);
    }
    for (uint8_t digit = '0'; digit <= '9'; ++digit) {
        const uint16_t d = ocr_find_reference(digit);
        if (d == kNoRecord) continue;
        const InkCounts counts = reference_counts_of(d);
        for (uint8_t letter = 'A'; letter <= 'Z'; ++letter) {
            const uint16_t l = ocr_find_reference(letter);
            if (l == kNoRecord) continue;
            if (pair_total_above(counts, letters[letter - 'A'], kConfusablePairTotal)) continue;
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

namespace {

// A valid zone's lines with only the corrections its structure made (a
// digit in a name, a filler's look-alike, a lower-case letter, a filler
// run's length): a substitution found by a check digit can make a second
// slip pass by chance, and the page's text keeps what was read there. The
// structure's own corrections stand whatever the checks found: a name's
// "0" is an "O". Empty when the structure corrected nothing.
std::vector<std::string> structure_mended(const MrzDocument& d)
{
    std::vector<std::string> lines = d.lines;
    bool mended = false;
    for (const MrzCorrection& c : d.corrections) {
        if (c.why != MrzFix::check_digit && c.why != MrzFix::composite) {
            mended = true;
            continue;
        }
        // A substitution: one character for one, in place.
        const size_t line = static_cast<size_t>(c.line - 1), column = static_cast<size_t>(c.column - 1);
        if (c.line < 1 || line >= lines.size() || c.column < 1 || column >= lines[line].size()) continue;
        lines[line].replace(column, c.to.size(), c.from);
    }
    return mended ? lines : std::vector<std::string>{};
}

}  // namespace

std::string with_valid_zones_corrected(const std::string& text, const std::vector<std::vector<bool>>& doubtful)
{
    // Every zone holds fillers; a page without one is left as it is at
    // once (the font's pairs cost a measurement each).
    if (text.find('<') == std::string::npos) return text;
    std::vector<std::string> lines = text_lines(text);
    const std::vector<MrzDocument> documents = find_mrz(lines, font_confusable_pairs(), &doubtful);
    bool changed = false;
    for (const MrzDocument& d : documents) {
        if (!d.valid || d.corrections.empty()) continue;
        const std::vector<std::string> mended = structure_mended(d);
        if (mended.empty()) continue;
        for (size_t i = 0; i < mended.size() && d.first_line + i < lines.size(); ++i) {
            std::string& line = lines[d.first_line + i];
            line = line.substr(0, line.find_first_not_of(' ')) + mended[i];
        }
        changed = true;
    }
    if (!changed) return text;
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    // The text as given ends its last line; a last line without one stays so.
    if (!text.empty() && text.back() != '\n') out.pop_back();
    return out;
}
