#include "tools/ocrpage/line_faces.h"

#include "tools/ocrpage/char_kinds.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Two fonts' readings of one line compare by how well each font's
// references cover the characters they were read as, both ways: the sum
// of the totals, each counted up to 100 so that one stray mark does not
// decide. How many searches accepted says less here: a font of another face
// can accept its own references for many characters.
uint32_t coverage_of(const CharReading* r, uint32_t n)
{
    uint32_t sum = 0;
    for (uint32_t i = 0; i < n; ++i) sum += std::min<uint32_t>(r[i].total, 100);
    return sum;
}

// Where two faces cover small print about as well, the face that is not
// the page's reads words that no text holds: a digit or a capital among
// small letters ("5urname", "NattonalIty"). Each such turn within a word
// counts as much as a character that nothing covered. Words without small
// letters are codes and numbers, which mix capitals and digits freely.
constexpr uint32_t kOddTurn = 100;

enum class Kind { other, digit, capital, small };

Kind kind_of(char32_t c)
{
    return is_digit(c) ? Kind::digit : is_capital(c) ? Kind::capital : is_small(c) ? Kind::small : Kind::other;
}

}  // namespace

uint32_t odd_turns_in_word(const char32_t* word, size_t n)
{
    bool small = false;
    for (size_t i = 0; i < n; ++i) small = small || kind_of(word[i]) == Kind::small;
    if (!small) return 0;
    uint32_t turns = 0;
    for (size_t i = 1; i < n; ++i) {
        const Kind a = kind_of(word[i - 1]), b = kind_of(word[i]);
        if (a == Kind::other || b == Kind::other || a == b) continue;
        turns += a == Kind::digit || b == Kind::digit || (a == Kind::small && b == Kind::capital);
    }
    return turns;
}

namespace {

uint32_t odd_turns(const PageChar* chars, const CharReading* r, uint32_t n)
{
    std::u32string line(n, U' ');
    for (uint32_t i = 0; i < n; ++i) line[i] = r[i].character;
    uint32_t turns = 0, first = 0;
    for (uint32_t i = 1; i <= n; ++i) {
        if (i < n && chars[i].spaces_before == 0) continue;
        turns += odd_turns_in_word(line.data() + first, i - first);
        first = i;
    }
    return turns;
}

uint32_t line_cost(const PageChar* chars, const CharReading* r, uint32_t n)
{
    return coverage_of(r, n) + kOddTurn * odd_turns(chars, r, n);
}

}  // namespace

namespace {

// Lines of one block of print: one under the other at one left edge and
// one pitch, no more than a line's height apart.
bool same_block(const PageLine& a, const PageLine& b)
{
    const double advance = std::max(a.advance, b.advance);
    const int32_t height = std::max(a.box.height(), b.box.height());
    return std::abs(a.box.x0 - b.box.x0) <= advance && std::abs(a.advance - b.advance) * 10 <= advance &&
           b.box.y0 - a.box.y1 <= height;
}

// A line whose two readings cost within this share of each other is no
// evidence of its own face against its block's.
constexpr double kCloseCosts = 0.25;
constexpr double kBlockCosts = 0.4;
constexpr size_t kWholeBlock = 5;

}  // namespace

void keep_better_lines(PageReading* reading, const PageReading& other, uint8_t font)
{
    PageLayout& layout = reading->layout;
    const size_t n = std::min(layout.lines.size(), other.lines.size());
    std::vector<uint32_t> mine_cost(n), their_cost(n);
    std::vector<bool> take(n);
    for (size_t l = 0; l < n; ++l) {
        const PageLine& line = layout.lines[l];
        const PageChar* chars = layout.chars.data() + line.first_char;
        mine_cost[l] = line_cost(chars, reading->chars.data() + line.first_char, line.char_count);
        their_cost[l] = line_cost(chars, other.chars.data() + line.first_char, line.char_count);
        take[l] = their_cost[l] < mine_cost[l];
    }
    // A line of small print that either face covers about as well goes
    // with its block: the lines above and below it, when they agree; at
    // the block's first or last line, the two lines next to it there.
    std::vector<bool> decided = take;
    const auto in_block = [&](size_t a, size_t b) { return b < n && same_block(layout.lines[a], layout.lines[b]); };
    for (size_t l = 0; l < n; ++l) {
        const double low = std::min(mine_cost[l], their_cost[l]), high = std::max(mine_cost[l], their_cost[l]);
        if (high - low > kCloseCosts * high) continue;
        const bool above = l > 0 && in_block(l - 1, l), below = in_block(l, l + 1);
        if (above && below) {
            if (take[l - 1] == take[l + 1]) decided[l] = take[l - 1];
        } else if (above && l > 1 && in_block(l - 2, l - 1)) {
            if (take[l - 2] == take[l - 1]) decided[l] = take[l - 1];
        } else if (below && in_block(l + 1, l + 2)) {
            if (take[l + 1] == take[l + 2]) decided[l] = take[l + 1];
        }
    }
    // Where every other line of a block of kWholeBlock lines or more goes
    // one way, a line that the faces cover within kBlockCosts of each
    // other goes with them: a card's fields are in one face.
    for (size_t first = 0; first < n;) {
        size_t end = first + 1;
        while (end < n && in_block(end - 1, end)) ++end;
        for (size_t l = first; l < end && end - first >= kWholeBlock; ++l) {
            const double low = std::min(mine_cost[l], their_cost[l]), high = std::max(mine_cost[l], their_cost[l]);
            if (high - low > kBlockCosts * high) continue;
            size_t theirs = 0;
            for (size_t k = first; k < end; ++k) theirs += k != l && take[k];
            if (theirs == end - first - 1) decided[l] = true;
            if (theirs == 0) decided[l] = false;
        }
        first = end;
    }
    for (size_t l = 0; l < n; ++l) {
        if (!decided[l]) continue;
        PageLine& line = layout.lines[l];
        const CharReading* theirs = other.chars.data() + line.first_char;
        std::copy(theirs, theirs + line.char_count, reading->chars.data() + line.first_char);
        reading->lines[l] = other.lines[l];
        reading->lines[l].font = font;
        line.baseline = other.layout.lines[l].baseline;
        line.slope = other.layout.lines[l].slope;
    }
}
