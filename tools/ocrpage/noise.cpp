#include "tools/ocrpage/noise.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ocr/ocr.h"
#include "tools/ocrpage/char_kinds.h"

namespace {

// A small mark (under a third of its line's text height either way) that
// nothing came near is a speck of toner or dust, not a character to mark
// as unread; so is one read as a small mark of the font (a quote, a
// period, a hyphen) that it fills less than half of across or down: the
// measurement forgives a pixel all round, a speck fits inside a backquote,
// and a square speck comes nearest a hyphen.
bool small_mark(const Box& b, double text_height);

bool speck_of(const CharReading& r, const Box& b, double text_height)
{
    if (!small_mark(b, text_height)) return false;
    if (r.how == HowFound::rejected) return true;
    const ReferenceRecord& ref = ocr_record(r.record);
    return b.height() * r.scale * 2 < ref.ink_height || b.width() * r.scale * 2 < ref.ink_width;
}

// A small mark standing apart at either end of a line, this many blanks
// or more from the line's next character, is a speck of a copy or a scan
// that came near a quote or a period: punctuation keeps close to its
// words.
constexpr int32_t kStrayBlanks = 3;

bool small_mark(const Box& b, double text_height)
{
    return b.height() * 3 < text_height && b.width() * 3 < text_height;
}

// A stroke a tenth of the text height wide or less, and twice as tall as
// wide: no character's stroke is that thin, but a card's edge or a rule
// is, where the cut breaks it into pieces along the lines it crosses.
bool hairline(const Box& b, double text_height)
{
    return b.width() * 10 <= text_height && b.height() >= 2 * b.width();
}

// So are a few such marks together there: a copy's specks come in
// clusters. So is a hairline there, a piece of an edge or a rule that runs
// down beside the text.
bool stray_at_an_end(const PageLayout& layout, const PageLine& line, uint32_t i, double text_height)
{
    const PageChar* chars = layout.chars.data() + line.first_char;
    const auto mark = [&](uint32_t k) {
        return small_mark(chars[k].box, text_height) || hairline(chars[k].box, text_height);
    };
    if (line.char_count < 2 || !mark(i)) return false;
    // The marks from the line's start to i, then a gap.
    uint32_t end = i + 1;
    while (end < line.char_count && mark(end) && chars[end].spaces_before < kStrayBlanks) ++end;
    bool leading = end < line.char_count && chars[end].spaces_before >= kStrayBlanks;
    for (uint32_t k = 0; k < i && leading; ++k) leading = mark(k);
    if (leading) return true;
    // A gap, then the marks from its far side, through i, to the line's end.
    uint32_t first = i;
    while (first > 0 && chars[first].spaces_before < kStrayBlanks && mark(first - 1)) --first;
    if (first == 0 || chars[first].spaces_before < kStrayBlanks) return false;
    for (uint32_t k = i + 1; k < line.char_count; ++k)
        if (!mark(k)) return false;
    return true;
}

// A small mark squeezed between two characters that stand one advance
// apart has no cell of its own on the line's pitch: a speck between the
// letters of a word, not a period.
constexpr double kOwnCell = 1.5;

bool without_a_cell(const PageLayout& layout, const PageLine& line, uint32_t i, double text_height)
{
    if (i == 0 || i + 1 >= line.char_count || line.advance <= 0) return false;
    const PageChar& c = layout.chars[line.first_char + i];
    if (!small_mark(c.box, text_height) || c.spaces_before > 0) return false;
    const PageChar& before = layout.chars[line.first_char + i - 1];
    const PageChar& after = layout.chars[line.first_char + i + 1];
    if (after.spaces_before > 0) return false;
    const double apart = ((after.box.x0 + after.box.x1) - (before.box.x0 + before.box.x1)) / 2.0;
    return apart < kOwnCell * line.advance;
}

// A line that is one piece of ink cut at the advance into many, its pieces
// read as marks (".", "-", "`") or as what nothing came near, all but a
// few, is a bar: the edge of a picture or a rule, not text. Blur joins a
// word's letters into one piece, but they read as letters that references
// came near (and the fillers of a travel document's zone as "<"). A
// picture's edge may break into a few pieces towards its end, so the cuts
// need only begin the line and make half of it. A picture's ragged rim may
// be cut into pieces that come near a "w" or an "a" often enough; but then
// many others come near nothing, where the cut pieces of blurred words all
// come near their letters.
constexpr uint32_t kLeastBarPieces = 6;
constexpr uint32_t kMostBarLetters = 3;  // one piece in this many may read as a letter or digit
constexpr uint32_t kLeastBarCuts = 3;
constexpr uint32_t kFarPiecesOfABar = 4;  // one piece in this many, near nothing, makes a bar

// A reading whose error is this high or more: nothing came near.
constexpr int kNothingNear = 30;

bool reads_as_text(const CharReading& r)
{
    return r.how != HowFound::rejected && is_text_character(r.character);
}

bool nothing_near(const CharReading& r) { return r.how == HowFound::rejected || r.error >= kNothingNear; }

bool is_bar(const PageReading& reading, const PageLine& line)
{
    const PageLayout& layout = reading.layout;
    if (line.char_count < kLeastBarPieces || !layout.chars[line.first_char].split) return false;
    uint32_t letters = 0, cuts = 0, far = 0;
    for (uint32_t i = 0; i < line.char_count; ++i) {
        const CharReading& r = reading.chars[line.first_char + i];
        cuts += layout.chars[line.first_char + i].split;
        letters += reads_as_text(r) && !nothing_near(r);
        far += nothing_near(r);
    }
    return cuts >= kLeastBarCuts && cuts * 2 >= line.char_count &&
           (letters * kMostBarLetters <= line.char_count || far * kFarPiecesOfABar >= line.char_count);
}

// What is left of a picture's edge where the cut broke it apart (a
// portrait's lower rim on a card, under a threshold of local light): a line
// of marks, but for two characters at most and one in three, with
// something that no reference came near among them. A rule of dashes reads
// as dashes, each well. Of the letters, those the layout cut out of wider
// ink (the rim's grain read as "g", "x") count only for the one in three:
// among so many marks they are the rim's pieces, not a word's.
constexpr uint32_t kMostRimLetters = 2;

bool ragged_marks(const PageReading& reading, const PageLine& line)
{
    if (line.char_count < kLeastBarPieces) return false;
    uint32_t letters = 0, whole_letters = 0;
    bool far = false;
    for (uint32_t i = 0; i < line.char_count; ++i) {
        const CharReading& r = reading.chars[line.first_char + i];
        far = far || nothing_near(r);
        letters += reads_as_text(r);
        whole_letters += reads_as_text(r) && !reading.layout.chars[line.first_char + i].split;
    }
    return far && whole_letters <= kMostRimLetters && letters * kMostBarLetters <= line.char_count;
}

// A cluster of marks far out at either end of a line, each under two
// thirds of the text height and one of them like nothing of the font, is
// a picture's grain beside the text (a portrait's outline cut by the local
// light), not words: a word's letters reach the text height, and a row of
// stars or dashes set apart reads as its marks.
constexpr int32_t kFarBlanks = 6;

bool far_grain(const PageReading& reading, const PageLine& line, uint32_t i, double text_height)
{
    const PageChar* chars = reading.layout.chars.data() + line.first_char;
    const CharReading* r = reading.chars.data() + line.first_char;
    const uint32_t n = line.char_count;
    const auto grain = [&](uint32_t from, uint32_t to) {
        bool unlike = false;
        for (uint32_t k = from; k < to; ++k) {
            if (chars[k].box.height() * 3 >= text_height * 2) return false;
            unlike = unlike || nothing_near(r[k]) || r[k].how == HowFound::rescanned;
        }
        return unlike;
    };
    uint32_t lead = 1;
    while (lead < n && chars[lead].spaces_before < kFarBlanks) ++lead;
    if (lead < n && i < lead && grain(0, lead)) return true;
    uint32_t tail = n - 1;
    while (tail > 0 && chars[tail].spaces_before < kFarBlanks) --tail;
    return tail > 0 && i >= tail && grain(tail, n);
}

// A line of no more than a few small marks and nothing else is a copy's
// specks that the layout found in a row; so is a line of more, scattered
// up and down over more than a third of the text's height (the grain of a
// picture's rim). A row of periods or dashes keeps to one height.
constexpr uint32_t kMostSpecksInARow = 3;

bool only_specks(const PageLayout& layout, const PageLine& line, double text_height)
{
    int32_t highest = INT32_MAX, lowest = INT32_MIN;
    for (uint32_t i = 0; i < line.char_count; ++i) {
        const Box& b = layout.chars[line.first_char + i].box;
        if (!small_mark(b, text_height)) return false;
        highest = std::min(highest, b.y1);
        lowest = std::max(lowest, b.y1);
    }
    return line.char_count <= kMostSpecksInARow || (lowest - highest) * 3 > text_height;
}

// A line of one character that no reference came near, but that is no
// mark the reader failed (rejected, it keeps its reject mark), is a
// speck of a picture's grain or a scan's that the layout found alone: a
// word or a number of one character reads as its character.
bool lone_stray(const PageReading& reading, const PageLine& line)
{
    if (line.char_count != 1) return false;
    const CharReading& r = reading.chars[line.first_char];
    return r.how != HowFound::rejected && nothing_near(r);
}

// The box of the tallest piece of ink of a character.
Box tallest_piece(const PageLayout& layout, const PageChar& c)
{
    Box tallest{};
    for (uint32_t p = c.first_part; p < c.first_part + c.part_count && p < layout.parts.size(); ++p) {
        const uint32_t n = layout.parts[p];
        if (n < layout.ink.components.size() && layout.ink.components[n].box.height() > tallest.height())
            tallest = layout.ink.components[n].box;
    }
    return tallest;
}

// A mark read as one of the font's small marks (a quote, a period, a
// hyphen) whose tallest piece of ink is a thin upright stroke (three times
// as tall as wide or more) standing more than twice as tall as the mark,
// and a pixel more each way: a streak of a copy, not the mark. (A mark with
// a speck over it is read for the mark; a filler cut flat and read as a
// hyphen is no upright stroke.)
constexpr int32_t kStreakShape = 3;

bool streak_of(const CharReading& r, const PageLayout& layout, const PageChar& c, double text_height)
{
    if (r.how == HowFound::rejected) return false;
    const ReferenceRecord& ref = ocr_record(r.record);
    if (ref.ink_height == 0 || ref.ink_height * r.scale * 3 >= text_height) return false;
    const Box piece = tallest_piece(layout, c);
    return piece.height() >= kStreakShape * piece.width() && piece.height() * r.scale > 2.0 * ref.ink_height + 2;
}

// The page's periods, read with no doubt, have a size of their own in each
// face and size of its text; a mark read as a period with under two fifths
// of their box is a copy's speck (at 200 dpi a period worn by a pixel keeps
// nearly half). Taken from kLeastPeriods or more, on lines of the same
// face and a text height within kSameSize of the line's.
constexpr size_t kLeastPeriods = 3;
constexpr double kPeriodsToASpeck = 2.5;
constexpr int kSurePeriodError = 2;
constexpr double kSameSize = 0.15;

struct SurePeriod {
    double text_height;
    uint8_t font;
    double area;
};

std::vector<SurePeriod> sure_periods(const PageReading& reading)
{
    std::vector<SurePeriod> periods;
    const PageLayout& layout = reading.layout;
    for (size_t l = 0; l < layout.lines.size() && l < reading.lines.size(); ++l) {
        const PageLine& line = layout.lines[l];
        for (uint32_t i = line.first_char; i < line.first_char + line.char_count; ++i) {
            const CharReading& r = reading.chars[i];
            if (r.how != HowFound::accepted || r.character != U'.' || r.error > kSurePeriodError) continue;
            const Box& b = layout.chars[i].box;
            periods.push_back({reading.lines[l].text_height, reading.lines[l].font,
                               static_cast<double>(b.width()) * b.height()});
        }
    }
    return periods;
}

// The median box of the sure periods of lines like this one; 0 for too few.
double periods_box(const std::vector<SurePeriod>& periods, const LineReading& line)
{
    std::vector<double> areas;
    for (const SurePeriod& p : periods)
        if (p.font == line.font && std::abs(p.text_height - line.text_height) <= kSameSize * line.text_height)
            areas.push_back(p.area);
    if (areas.size() < kLeastPeriods) return 0;
    std::nth_element(areas.begin(), areas.begin() + static_cast<std::ptrdiff_t>(areas.size() / 2), areas.end());
    return areas[areas.size() / 2];
}

bool under_a_period(const CharReading& r, const Box& b, double period_box)
{
    return r.how != HowFound::rejected && r.character == U'.' &&
           static_cast<double>(b.width()) * b.height() * kPeriodsToASpeck < period_box;
}

}  // namespace

void mark_noise(PageReading* reading, const std::vector<double>& heights)
{
    const PageLayout& layout = reading->layout;
    const std::vector<SurePeriod> periods = sure_periods(*reading);
    for (size_t l = 0; l < layout.lines.size(); ++l) {
        const PageLine& line = layout.lines[l];
        const double period_box = l < reading->lines.size() ? periods_box(periods, reading->lines[l]) : 0;
        const bool bar = is_bar(*reading, line) || only_specks(layout, line, heights[l]) ||
                         ragged_marks(*reading, line) || lone_stray(*reading, line);
        for (uint32_t i = 0; i < line.char_count; ++i) {
            CharReading& r = reading->chars[line.first_char + i];
            const Box& b = layout.chars[line.first_char + i].box;
            r.noise = r.joined || bar || speck_of(r, b, heights[l]) || streak_of(r, layout, layout.chars[line.first_char + i], heights[l]) ||
                      under_a_period(r, b, period_box) || stray_at_an_end(layout, line, i, heights[l]) ||
                      without_a_cell(layout, line, i, heights[l]) || far_grain(*reading, line, i, heights[l]);
        }
    }
}

