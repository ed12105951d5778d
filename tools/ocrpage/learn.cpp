// Learning references from a page.
#include "tools/ocrpage/learn.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>

#include "ocr/ocr.h"
#include "tools/fonts/character_set.h"
#include "tools/fonts/font_output.h"
#include "tools/ocrpage/layout.h"
#include "tools/ocrpage/page_reading.h"
#include "tools/ocrpage/reading_font.h"

namespace {

constexpr const char* kHeaderText = "Learned by ocrpage from a page of known text";

struct Counts {
    std::array<uint16_t, kFrameSide * kFrameSide> ink{};
    int instances = 0;
};

// The true text's lines without blanks; empty lines dropped.
std::vector<std::u32string> truth_lines(const std::u32string& truth)
{
    // One line is open from the start for the first character; a final line feed leaves an empty
    // one, erased below.
    std::vector<std::u32string> lines(1);
    for (char32_t c : truth) {
        if (c == U'\n') {
            lines.emplace_back();
        } else if (c != U' ' && c != U'\t' && c != U'\r') {
            lines.back().push_back(c);
        }
    }
    // A blank line has no ink and so no page line; kept here, it would shift the pairing by
    // position in learn_font.
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](const auto& l) { return l.empty(); }),
                lines.end());
    return lines;
}

std::string hex(char32_t c)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

// How far the characters of the used lines reach: widest, and above and
// below their line's baseline.
struct Reach {
    int32_t widest = 0;
    int32_t above = 0;  // rows at and above the baseline
    int32_t below = 0;  // rows under it
};

// The baseline of a line whose text is known: the most common bottom row of
// its capitals and digits, levelled by the line's slope and counted with the
// row under it where round ones end. The layout alone takes the bottom row
// of the marks when they outnumber the letters (a line of digits and the
// filler "<" of travel documents, which stands above the baseline), and a
// reference learned from such a line would sit as far too low.
int32_t known_baseline(const PageLayout& layout, const PageLine& line, const std::u32string& text)
{
    std::map<int32_t, int32_t> bottoms;
    int32_t standing = 0;
    for (uint32_t k = 0; k < line.char_count && k < text.size(); ++k) {
        const char32_t c = text[k];
        if (!((c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9'))) continue;
        const Box& b = layout.chars[line.first_char + k].box;
        // y1 is one past the last ink row, hence the 1 taken off. The slope's fall since the left
        // edge comes off too, so that all bottoms compare at box.x0: at slope 0.01, a bottom row
        // of 53 found 300 columns in counts as row 50.
        ++bottoms[static_cast<int32_t>(std::lround(b.y1 - 1 - line.slope * ((b.x0 + b.x1) / 2.0 - line.box.x0)))];
        ++standing;
    }
    if (standing < 2) return line.baseline;
    const auto count_at = [&](int32_t row) {
        const auto it = bottoms.find(row);
        return it == bottoms.end() ? 0 : it->second;
    };
    int32_t baseline = line.baseline, best_support = 0, best_own = 0;
    // With bottoms at row 49 once, 50 six times and 51 once, rows 49 and 50 both have a support of
    // 7; row 50 wins by its own six.
    for (const auto& [row, own] : bottoms) {
        const int32_t support = own + count_at(row + 1);
        if (support > best_support || (support == best_support && own > best_own))
            baseline = row, best_support = support, best_own = own;
    }
    return baseline;
}

}  // namespace

// Codes are tried upwards from 128, so the lowest one wins should several draw the same character.
// Neither range reaches 0, which leaves it free to mean none.
uint8_t code_for_character(char32_t c)
{
    if (c > 32 && c < 127) return static_cast<uint8_t>(c);
    for (int code = 128; code <= 253; ++code)
        if (drawn_character(static_cast<uint8_t>(code), 0) == c) return static_cast<uint8_t>(code);
    return 0;
}

// Goes over the paired lines twice: the first pass measures how far their characters reach, which
// fixes one scale and one baseline row, and the second frames and tallies them. The engine's font
// is touched only after the checks on text, pairing and number of codes. The layout and the saved
// font are static, so two calls must not run at once.
bool learn_font(const Bitmap& page, const std::u32string& truth, LearnReport* report, std::string* error)
{
    *report = LearnReport{};
    const std::vector<std::u32string> lines = truth_lines(truth);
    if (lines.empty()) {
        *error = "the true text is empty";
        return false;
    }
    // Checked for the whole text up front, so the tally below never meets code 0.
    for (const auto& line : lines) {
        for (char32_t c : line) {
            if (code_for_character(c) == 0) {
                *error = "the true text holds " + hex(c) + ", which no code stands for";
                return false;
            }
        }
    }
    static PageLayout layout;
    layout_page(page, &layout);
    if (layout.lines.empty()) {
        *error = "the page has no text";
        return false;
    }

    // Page line of each truth line, or -1.
    std::vector<int> pairing(lines.size(), -1);
    if (lines.size() == layout.lines.size()) {
        for (size_t i = 0; i < lines.size(); ++i) {
            if (layout.lines[i].char_count == lines[i].size()) {
                pairing[i] = static_cast<int>(i);
            } else {
                report->notes.push_back("line " + std::to_string(i + 1) + " of the page has " +
                                        std::to_string(layout.lines[i].char_count) + " characters, the truth's " +
                                        std::to_string(lines[i].size()) + ": left out");
            }
        }
    } else {
        // A truth line without a partner leaves next where it was, so later ones can still pair; a
        // match moves it on, so no page line serves twice. Truth lines of 10, 12 and 8 characters
        // against page lines of 10 and 8 pair first with first and third with second.
        size_t next = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            size_t k = next;
            while (k < layout.lines.size() && layout.lines[k].char_count != lines[i].size()) ++k;
            if (k == layout.lines.size()) {
                report->notes.push_back("line " + std::to_string(i + 1) + " of the truth (" +
                                        std::to_string(lines[i].size()) +
                                        " characters) matches no later line of the page: left out");
                continue;
            }
            pairing[i] = static_cast<int>(k);
            next = k + 1;
        }
    }

    Reach reach;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (pairing[i] < 0) continue;
        PageLine& line = layout.lines[static_cast<size_t>(pairing[i])];
        // Stored in the layout because the framing pass reads it from there again.
        line.baseline = known_baseline(layout, line, lines[i]);
        for (uint32_t k = 0; k < line.char_count; ++k) {
            const Box& b = layout.chars[line.first_char + k].box;
            const int32_t baseline = baseline_under(line, line.baseline, (b.x0 + b.x1) / 2.0);
            reach.widest = std::max(reach.widest, b.width());
            // The baseline row counts as above: with the baseline at 50, ink from row 31 to row 52
            // reaches 20 above and 2 below.
            reach.above = std::max(reach.above, baseline - b.y0 + 1);
            reach.below = std::max(reach.below, b.y1 - 1 - baseline);
        }
        ++report->lines_used;
    }
    if (report->lines_used == 0) {
        *error = "the true text fits no line of the page";
        return false;
    }
    const int32_t tall = reach.above + std::max(0, reach.below);
    // Characters are shrunk when they do not fit, never enlarged. A widest of 40 with 40 rows
    // above and 10 below gives min(0.8, 0.64) * 0.999, about 0.639, and so 26 and 6 rows; the
    // slight cut keeps the two roundings within the frame.
    double scale = 1;
    if (reach.widest > kFrameSide || tall > kFrameSide)
        scale = std::min(static_cast<double>(kFrameSide) / reach.widest, static_cast<double>(kFrameSide) / tall) * 0.999;
    const int32_t above = static_cast<int32_t>(std::lround(reach.above * scale));
    const int32_t below = static_cast<int32_t>(std::lround(std::max(0, reach.below) * scale));
    // Spare rows are shared out above and below: reaches of 20 and 5 leave 7, the baseline lands
    // on row 22 and the ink spans rows 3 to 27.
    const int32_t spare = std::max(0, kFrameSide - above - below);
    const int32_t baseline_row = std::min(kFrameSide - 1, spare / 2 + above - 1);
    report->scale = scale;

    std::map<uint8_t, Counts> counts;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (pairing[i] < 0) continue;
        const PageLine& line = layout.lines[static_cast<size_t>(pairing[i])];
        for (uint32_t k = 0; k < line.char_count; ++k) {
            const PageChar& pc = layout.chars[line.first_char + k];
            const int32_t baseline = baseline_under(line, line.baseline, (pc.box.x0 + pc.box.x1) / 2.0);
            // All characters get the same scale and baseline row, so the references keep their
            // sizes and heights relative to each other.
            const SampleFrame frame = frame_page_character(layout, baseline, pc, scale, baseline_row);
            Counts& c = counts[code_for_character(lines[i][k])];
            for (int32_t y = 0; y < kFrameSide; ++y)
                for (int32_t x = 0; x < kFrameSide; ++x)
                    if ((frame.rows[y] >> x) & 1) ++c.ink[static_cast<size_t>(y * kFrameSide + x)];
            ++c.instances;
            ++report->characters;
        }
    }
    if (counts.size() > kMostReferences) {
        *error = "the page holds " + std::to_string(counts.size()) + " different characters; a font holds at most " +
                 std::to_string(kMostReferences);
        return false;
    }

    // The font in the engine stays as it was when the learned one fails.
    static decltype(ocr.font) before;
    before = ocr.font;
    std::memset(&ocr.font, 0, sizeof ocr.font);
    std::memcpy(ocr.font.header, kHeaderText, std::strlen(kHeaderText));
    uint16_t slot = 0;
    // The map runs in rising code order, so the records fill the slots from 0 without gaps.
    for (const auto& [code, c] : counts) {
        ReferenceRecord& r = ocr_record(slot++);
        r.code = code;
        r.display_char = display_char_for(code);
        for (int32_t y = 0; y < kFrameSide; ++y) {
            uint32_t row = 0;
            // Ink needs strictly more than half: 3 of 5 instances set the pixel, 2 of 4 leave it
            // blank.
            for (int32_t x = 0; x < kFrameSide; ++x)
                if (c.ink[static_cast<size_t>(y * kFrameSide + x)] * 2 > c.instances) row |= uint32_t{1} << x;
            r.bitmap[y] = row;
        }
    }
    *font_slot_bytes(slot) = kEndMark;
    if (!OCR0()) {
        ocr.font = before;
        // OCR0 runs again on the restored font, so that the engine is set up for it and not for
        // the rejected one.
        OCR0();
        *error = "the learned font is not valid";
        return false;
    }
    ocr_derive_features(kAllReferences);
    ocr_derive_limits(kAllReferences);
    report->references = slot;
    return true;
}
