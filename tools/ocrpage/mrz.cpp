// Machine-readable zones found, checked and corrected.
#include "tools/ocrpage/mrz.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <span>

#include "text/utf8.h"

namespace {

constexpr char32_t kFiller = U'<';
constexpr char32_t kReject = U'\uFFFD';

bool is_digit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

bool is_letter(char32_t c)
{
    return c >= U'A' && c <= U'Z';
}

bool in_alphabet(char32_t c)
{
    return is_digit(c) || is_letter(c) || c == kFiller;
}

int value_of(char32_t c)
{
    if (is_digit(c)) return static_cast<int>(c - U'0');
    if (is_letter(c)) return static_cast<int>(c - U'A') + 10;
    return c == kFiller ? 0 : -1;
}

// The check digit of the characters added so far: weights 7, 3, 1
// repeating.
class CheckSum {
public:
    // False, adding nothing, for a character outside the alphabet.
    bool add(char32_t c)
    {
        static constexpr int kWeights[] = {7, 3, 1};
        const int v = value_of(c);
        if (v < 0) return false;
        sum_ = (sum_ + v * kWeights[count_++ % 3]) % 10;
        return true;
    }
    int digit() const { return sum_; }

private:
    int sum_ = 0;
    size_t count_ = 0;
};

// Marks a reading gives for "<" when a text font or a wide form wins: the
// guillemets and the angle brackets. A "«" may also stand for two fillers,
// which the length repair then restores.
bool looks_like_filler(char32_t c)
{
    return c == U'\u00AB' || c == U'\u2039' || c == U'\uFF1C' || c == U'\u2329' || c == U'\u3008';
}

bool is_blank(char32_t c)
{
    return c == U' ' || c == U'\t' || c == U'\u00A0' || (c >= U'\u2000' && c <= U'\u200B') || c == U'\u202F' ||
           c == U'\u3000';
}

// The OCR-B digits and capitals a reading confuses, one digit and one
// letter a pair. The first pair listing a digit gives its letter for the
// type rule ("0" in a name is "O", not "D").
//
// 0/O differ in OCR-B only by width (the engine's 32 x 32 frame cannot tell
// them apart at all); 1/I, 2/Z, 5/S and 8/B differ by a flag, a curve or a
// straight side that blur and a coarse scan erase. These five also enter
// the check-digit search: each changes a check by a non-zero amount
// whatever the weight (O - 0 = 24, I - 1 = 17, Z - 2 = 33, S - 5 = 23,
// B - 8 = 3, none a multiple of 10 nor made one by 7 or 3).
//
// 6/G, 0/D and 4/A only repair a character of the wrong kind, where the
// character read cannot stand at all. G - 6 = 10 leaves every check
// unchanged, so no check can ever confirm that pair. D and A are distinct
// enough in OCR-B (the straight stem, the apex) that offering them to the
// search mostly adds chance passes, which turn a correct unique
// substitution ambiguous: on passports read with the five pairs' slips
// alone, two slips a zone, the search with D and A restores 2 in 100
// fewer and lets more wrong ones pass. A font that does confuse them says
// so through its own pairs.
//
// 0/Q is left out: OCR-B's Q keeps a tail that crosses the bowl well
// below the baseline, and a Q that lost it looks like O, not 0.
struct Twin {
    char32_t digit;
    char32_t letter;
    bool by_check;
};
constexpr Twin kTwins[] = {
    {U'0', U'O', true}, {U'1', U'I', true}, {U'2', U'Z', true}, {U'5', U'S', true},
    {U'8', U'B', true}, {U'6', U'G', false}, {U'0', U'D', false}, {U'4', U'A', false},
    // A blurred "0" grows the tail of a "Q"; where only a digit can stand
    // it is the "0" ("0" read where a letter stands stays "O", listed first).
    {U'0', U'Q', false},
};

// What a position of the zone admits.
enum class Kind : unsigned char { letter, digit, alnum, sex, check, check_or_filler, filler };

bool admits(Kind kind, char32_t c)
{
    switch (kind) {
    case Kind::letter: return is_letter(c) || c == kFiller;
    case Kind::digit:
    case Kind::check: return is_digit(c);
    case Kind::alnum: return in_alphabet(c);
    // X is Doc 9303's own unspecified sex in later editions; "<" the older.
    case Kind::sex: return c == U'M' || c == U'F' || c == U'X' || c == kFiller;
    case Kind::check_or_filler: return is_digit(c) || c == kFiller;
    case Kind::filler: break;
    }
    return c == kFiller;
}

bool wants_digit(Kind kind)
{
    return kind == Kind::digit || kind == Kind::check || kind == Kind::check_or_filler;
}

// ---- Layouts ------------------------------------------------------------

struct Pos {
    int line;
    int column;  // 0-based internally
};

struct Span {
    int line;
    int start;
    int length;
};

// Up to N of T held in place: a layout is built for every group of lines
// that might be a zone, and its parts are few and fixed by the formats.
template <typename T, size_t N>
class Few {
public:
    Few() = default;
    Few(std::initializer_list<T> items)
    {
        for (const T& t : items) push_back(t);
    }
    void push_back(const T& t)
    {
        if (count_ == N) std::abort();  // a format's parts outgrew their room
        items_[count_++] = t;
    }
    size_t size() const { return count_; }
    const T* begin() const { return items_; }
    const T* end() const { return items_ + count_; }
    const T& operator[](size_t i) const { return items_[i]; }
    const T& back() const { return items_[count_ - 1]; }

private:
    T items_[N] = {};
    size_t count_ = 0;
};

constexpr int kMostZoneLines = 3;   // TD1's
constexpr int kMostZoneWidth = 44;  // TD3's and MRV-A's
using Spans = Few<Span, 4>;         // the composite's of TD1 are the most

struct Field {
    const char* name = nullptr;
    Spans spans;
    Kind kind = Kind::alnum;
};

struct Check {
    const char* field = nullptr;
    Spans ranges;
    Pos digit = {0, 0};
    bool filler_ok = false;  // the check digit may be "<" while the whole range is filler
};

// The lines of a group that may be a zone, as they stand.
using ZoneTexts = std::span<const std::u32string* const>;

struct Layout {
    MrzFormat format;
    int width;
    Kind kinds[kMostZoneLines][kMostZoneWidth];
    // The bounds of the field piece each position belongs to, within its line.
    std::pair<int, int> piece[kMostZoneLines][kMostZoneWidth];
    Few<Field, 10> fields;  // TD1's
    Few<Check, 5> checks;   // TD3's
    bool composite;         // the last check is the composite
};

void mark(Layout* layout, Span s, Kind kind)
{
    for (int i = 0; i < s.length; ++i) {
        layout->kinds[s.line][s.start + i] = kind;
        layout->piece[s.line][s.start + i] = {s.start, s.start + s.length};
    }
}

void add_field(Layout* layout, const char* name, Spans spans, Kind kind)
{
    for (const Span& s : spans) mark(layout, s, kind);
    layout->fields.push_back({name, spans, kind});
}

void add_check(Layout* layout, const char* field, Spans ranges, Pos digit, bool filler_ok = false)
{
    mark(layout, {digit.line, digit.column, 1}, filler_ok ? Kind::check_or_filler : Kind::check);
    layout->checks.push_back({field, ranges, digit, filler_ok});
}

// A document number longer than nine characters: its check position holds
// "<", the rest of the number opens the optional data, followed by the
// number's check digit and a filler.
void add_document_number(Layout* layout, const std::u32string& line, int line_index, int start, int option_start,
                         int option_end, const char* option_name)
{
    const Span principal{line_index, start, 9};
    const int indicator = start + 9;
    if (line[indicator] != kFiller || line[option_start] == kFiller) {
        add_field(layout, "document_number", {principal}, Kind::alnum);
        add_check(layout, "document_number", {principal}, {line_index, indicator});
        add_field(layout, option_name, {{line_index, option_start, option_end - option_start}}, Kind::alnum);
        return;
    }
    int run = 0;
    while (option_start + run < option_end && line[option_start + run] != kFiller) ++run;
    const int overflow = std::max(run - 1, 0);
    const Span rest{line_index, option_start, overflow};
    const int digit = option_start + overflow;
    mark(layout, {line_index, indicator, 1}, Kind::filler);
    add_field(layout, "document_number", {principal, rest}, Kind::alnum);
    add_check(layout, "document_number", {principal, rest}, {line_index, digit});
    add_field(layout, option_name, {{line_index, digit + 1, option_end - digit - 1}}, Kind::alnum);
}

Layout empty_layout(MrzFormat format, int width, int lines)
{
    Layout layout{};
    layout.format = format;
    layout.width = width;
    for (int l = 0; l < lines; ++l) {
        for (int c = 0; c < width; ++c) {
            layout.kinds[l][c] = Kind::alnum;
            layout.piece[l][c] = {0, width};
        }
    }
    return layout;
}

Layout td1_layout(ZoneTexts lines)
{
    Layout layout = empty_layout(MrzFormat::td1, 30, 3);
    add_field(&layout, "document_code", {{0, 0, 2}}, Kind::letter);
    add_field(&layout, "issuing_state", {{0, 2, 3}}, Kind::letter);
    add_document_number(&layout, *lines[0], 0, 5, 15, 30, "optional_data");
    add_field(&layout, "birth_date", {{1, 0, 6}}, Kind::digit);
    add_check(&layout, "birth_date", {{1, 0, 6}}, {1, 6});
    add_field(&layout, "sex", {{1, 7, 1}}, Kind::sex);
    add_field(&layout, "expiry_date", {{1, 8, 6}}, Kind::digit);
    add_check(&layout, "expiry_date", {{1, 8, 6}}, {1, 14});
    add_field(&layout, "nationality", {{1, 15, 3}}, Kind::letter);
    add_field(&layout, "optional_data_2", {{1, 18, 11}}, Kind::alnum);
    add_check(&layout, "composite", {{0, 5, 25}, {1, 0, 7}, {1, 8, 7}, {1, 18, 11}}, {1, 29});
    add_field(&layout, "name", {{2, 0, 30}}, Kind::letter);
    layout.composite = true;
    return layout;
}

// TD2, TD3 and both visas: a first line of code, state and name; a second
// of number, nationality, dates, sex and optional data, ending in the
// composite check for the documents that have one.
Layout two_line_layout(MrzFormat format, int width, ZoneTexts lines)
{
    Layout layout = empty_layout(format, width, 2);
    add_field(&layout, "document_code", {{0, 0, 2}}, Kind::letter);
    add_field(&layout, "issuing_state", {{0, 2, 3}}, Kind::letter);
    add_field(&layout, "name", {{0, 5, width - 5}}, Kind::letter);
    if (format == MrzFormat::td2) {
        add_document_number(&layout, *lines[1], 1, 0, 28, 35, "optional_data");
    } else {
        add_field(&layout, "document_number", {{1, 0, 9}}, Kind::alnum);
        add_check(&layout, "document_number", {{1, 0, 9}}, {1, 9});
    }
    add_field(&layout, "nationality", {{1, 10, 3}}, Kind::letter);
    add_field(&layout, "birth_date", {{1, 13, 6}}, Kind::digit);
    add_check(&layout, "birth_date", {{1, 13, 6}}, {1, 19});
    add_field(&layout, "sex", {{1, 20, 1}}, Kind::sex);
    add_field(&layout, "expiry_date", {{1, 21, 6}}, Kind::digit);
    add_check(&layout, "expiry_date", {{1, 21, 6}}, {1, 27});
    switch (format) {
    case MrzFormat::td2:
        add_check(&layout, "composite", {{1, 0, 10}, {1, 13, 7}, {1, 21, 14}}, {1, 35});
        layout.composite = true;
        break;
    case MrzFormat::td3:
        add_field(&layout, "optional_data", {{1, 28, 14}}, Kind::alnum);
        add_check(&layout, "optional_data", {{1, 28, 14}}, {1, 42}, true);
        add_check(&layout, "composite", {{1, 0, 10}, {1, 13, 7}, {1, 21, 22}}, {1, 43});
        layout.composite = true;
        break;
    default: add_field(&layout, "optional_data", {{1, 28, width - 28}}, Kind::alnum); break;
    }
    return layout;
}

Layout layout_for(ZoneTexts lines)
{
    if (lines.size() == 3) return td1_layout(lines);
    const bool visa = (*lines[0])[0] == U'V';
    if (lines[0]->size() == 36) return two_line_layout(visa ? MrzFormat::mrv_b : MrzFormat::td2, 36, lines);
    return two_line_layout(visa ? MrzFormat::mrv_a : MrzFormat::td3, 44, lines);
}

// ---- Lines --------------------------------------------------------------

constexpr int kLengthSlack = 2;

// A line as it may belong to a zone: blanks gone, its length repaired,
// its case and look-alikes of "<" settled. Corrections have line 0 until
// the zone is known.
struct ZoneLine {
    std::u32string text;
    std::vector<bool> doubtful;  // beside text, when the reading said
    std::vector<MrzCorrection> fixes;
    int width = 0;
};

std::string utf8_of(char32_t c)
{
    std::string out;
    if (c != 0) append_utf8(&out, c);
    return out;
}

bool filler_like(char32_t c)
{
    return c == kFiller || looks_like_filler(c);
}

// Pads or cuts the line's last filler run, which at most two characters
// (the closing check digits) may follow.
bool repair_length(ZoneLine* line)
{
    std::u32string& s = line->text;
    const int excess = static_cast<int>(s.size()) - line->width;
    if (excess == 0) return true;
    int tail = 0;
    while (tail < static_cast<int>(s.size()) && !filler_like(s[s.size() - 1 - tail])) ++tail;
    if (tail > 2) return false;
    const int run_end = static_cast<int>(s.size()) - tail;
    int run = 0;
    while (run < run_end && filler_like(s[run_end - 1 - run])) ++run;
    if (run == 0 || run < excess) return false;
    std::vector<bool>& doubt = line->doubtful;
    if (excess < 0) {
        s.insert(static_cast<size_t>(run_end), static_cast<size_t>(-excess), kFiller);
        if (!doubt.empty()) doubt.insert(doubt.begin() + run_end, static_cast<size_t>(-excess), true);
        for (int i = 0; i < -excess; ++i) line->fixes.push_back({0, run_end + i + 1, "", "<", MrzFix::length});
    } else {
        for (int i = 0; i < excess; ++i)
            line->fixes.push_back({0, run_end - excess + i + 1, utf8_of(s[run_end - excess + i]), "", MrzFix::length});
        s.erase(static_cast<size_t>(run_end - excess), static_cast<size_t>(excess));
        if (!doubt.empty()) doubt.erase(doubt.begin() + (run_end - excess), doubt.begin() + run_end);
    }
    return true;
}

// A few marks outside the alphabet do not stop a line that otherwise is
// one: a misread character, a lower-case letter, the reject mark.
bool prepare_line(const std::u32string& raw, const std::vector<bool>* raw_doubt, ZoneLine* out)
{
    out->text.clear();
    out->doubtful.clear();
    out->fixes.clear();
    const bool told = raw_doubt != nullptr && raw_doubt->size() == raw.size();
    out->text.reserve(raw.size());
    if (told) out->doubtful.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (is_blank(raw[i])) continue;
        out->text += raw[i];
        if (told) out->doubtful.push_back((*raw_doubt)[i]);
    }
    const int length = static_cast<int>(out->text.size());
    out->width = 0;
    for (int w : kMrzLineWidths)
        if (std::abs(length - w) <= kLengthSlack) out->width = w;
    if (out->width == 0) return false;
    // Reject marks that go on a run of filler are the run's own (a shaded
    // end of a zone loses its chevrons first); the filler rule makes them
    // "<" later.
    int outside = 0;
    bool in_filler = false;
    for (char32_t c : out->text) {
        in_filler = c == kFiller || looks_like_filler(c) || (in_filler && c == kReject);
        if (!in_alphabet(c) && !looks_like_filler(c) && !in_filler) ++outside;
    }
    if (outside > std::max(3, length / 10)) return false;
    if (!repair_length(out)) return false;
    for (size_t i = 0; i < out->text.size(); ++i) {
        char32_t& c = out->text[i];
        const int column = static_cast<int>(i) + 1;
        if (c >= U'a' && c <= U'z') {
            out->fixes.push_back({0, column, utf8_of(c), utf8_of(c - U'a' + U'A'), MrzFix::letter_case});
            c = c - U'a' + U'A';
        } else if (looks_like_filler(c)) {
            out->fixes.push_back({0, column, utf8_of(c), "<", MrzFix::filler});
            c = kFiller;
        }
    }
    return true;
}

// ---- Zones --------------------------------------------------------------

// The built-in pairs and the font's, as the two rules use them.
struct Pairs {
    std::vector<std::pair<char32_t, char32_t>> typed;   // (letter, digit): any kind of pair, type rule
    std::vector<std::pair<char32_t, char32_t>> search;  // both ways round, check search
};

Pairs make_pairs(const std::vector<MrzPair>& font_pairs)
{
    Pairs pairs;
    for (const Twin& t : kTwins) {
        pairs.typed.push_back({t.letter, t.digit});
        if (t.by_check) {
            pairs.search.push_back({t.digit, t.letter});
            pairs.search.push_back({t.letter, t.digit});
        }
    }
    for (const MrzPair& p : font_pairs) {
        if (p.a == p.b) continue;
        if (is_letter(p.a) && is_digit(p.b)) pairs.typed.push_back({p.a, p.b});
        if (is_digit(p.a) && is_letter(p.b)) pairs.typed.push_back({p.b, p.a});
        pairs.search.push_back({p.a, p.b});
        pairs.search.push_back({p.b, p.a});
    }
    return pairs;
}

struct Zone {
    std::vector<std::u32string> lines;
    std::vector<std::vector<bool>> doubtful;  // per line, when the reading said
    std::vector<MrzCorrection> corrections;
};

// A position the reading was unsure of, or any when it did not say.
bool doubtful_at(const Zone& zone, Pos p)
{
    const size_t line = static_cast<size_t>(p.line), column = static_cast<size_t>(p.column);
    if (line >= zone.doubtful.size()) return true;
    const std::vector<bool>& d = zone.doubtful[line];
    return d.empty() || column >= d.size() || d[column];
}

char32_t at(const Zone& zone, Pos p)
{
    return zone.lines[p.line][p.column];
}

// Records a change; a position changed twice keeps one correction, from
// what was read to what stands, and why the last change was made.
void put(Zone* zone, Pos p, char32_t to, MrzFix why)
{
    const char32_t from = at(*zone, p);
    zone->lines[p.line][p.column] = to;
    for (auto it = zone->corrections.begin(); it != zone->corrections.end(); ++it) {
        if (it->line != p.line + 1 || it->column != p.column + 1 || it->why == MrzFix::length) continue;
        it->to = utf8_of(to);
        it->why = why;
        if (it->to == it->from) zone->corrections.erase(it);
        return;
    }
    zone->corrections.push_back({p.line + 1, p.column + 1, utf8_of(from), utf8_of(to), why});
}

// mrz_check_digit of the ranges' characters run together, read in place:
// the searches recompute it for every substitution they try.
int computed_digit(const Zone& zone, const Spans& ranges)
{
    CheckSum sum;
    for (const Span& s : ranges)
        for (int k = 0; k < s.length; ++k)
            if (!sum.add(zone.lines[s.line][s.start + k])) return -1;
    return sum.digit();
}

bool all_filler(const Zone& zone, const Spans& ranges)
{
    for (const Span& s : ranges)
        for (int i = 0; i < s.length; ++i)
            if (zone.lines[s.line][s.start + i] != kFiller) return false;
    return true;
}

bool passes(const Zone& zone, const Check& check)
{
    const int want = computed_digit(zone, check.ranges);
    const char32_t d = at(zone, check.digit);
    if (want < 0) return false;
    if (d == kFiller) return check.filler_ok && all_filler(zone, check.ranges);
    return is_digit(d) && static_cast<int>(d - U'0') == want;
}

Kind kind_at(const Layout& layout, Pos p)
{
    return layout.kinds[p.line][p.column];
}

// A mark outside the alphabet with nothing but filler on either side
// within its field, two fillers deep or up to the field's end.
bool in_filler_run(const Zone& zone, const Layout& layout, Pos p)
{
    const std::u32string& line = zone.lines[p.line];
    const auto [start, end] = layout.piece[p.line][p.column];
    int fillers = 0;
    for (int step : {-1, 1}) {
        int seen = 0;
        for (int c = p.column + step; c >= start && c < end && seen < 2; c += step) {
            if (!in_alphabet(line[c])) continue;
            if (line[c] != kFiller) return false;
            ++seen;
        }
        fillers += seen;
    }
    return fillers > 0;
}

char32_t digit_twin(const Pairs& pairs, char32_t letter)
{
    for (const auto& [l, d] : pairs.typed)
        if (l == letter) return d;
    return 0;
}

char32_t letter_twin(const Pairs& pairs, char32_t digit)
{
    for (const auto& [l, d] : pairs.typed)
        if (d == digit) return l;
    return 0;
}

// A character its position cannot hold, replaced where the kind leaves one
// choice: the twin of the other kind, or "<" within a filler run.
void repair_types(Zone* zone, const Layout& layout, const Pairs& pairs)
{
    for (int l = 0; l < static_cast<int>(zone->lines.size()); ++l) {
        for (int c = 0; c < layout.width; ++c) {
            const Pos p{l, c};
            const Kind kind = kind_at(layout, p);
            const char32_t ch = at(*zone, p);
            if (admits(kind, ch)) continue;
            char32_t to = 0;
            if (wants_digit(kind) && is_letter(ch)) {
                to = digit_twin(pairs, ch);
            } else if (kind == Kind::letter && is_digit(ch)) {
                to = letter_twin(pairs, ch);
            } else if (!in_alphabet(ch) && admits(kind, kFiller) && kind != Kind::check_or_filler &&
                       in_filler_run(*zone, layout, p)) {
                to = kFiller;
            }
            if (to != 0) put(zone, p, to, to == kFiller ? MrzFix::filler : MrzFix::field_type);
        }
    }
}

struct Candidate {
    Pos pos;
    char32_t to;
    bool repairs_type;  // replaces a character its position cannot hold
};

// What a position may become in the search: its confusable twins its kind
// admits and, for a mark outside the alphabet where a digit stands, every
// digit (the weights 7, 3 and 1 are prime to 10, so exactly one passes).
// A letter without a twin or a "<" where a digit stands is not filled so:
// OCR-B does not turn digits into them, a line out of step does, and a
// check digit filled by its own check would vouch for nothing.
std::vector<char32_t> alternatives(char32_t c, Kind kind, const Pairs& pairs)
{
    std::vector<char32_t> out;
    if (wants_digit(kind) && !in_alphabet(c)) {
        if (kind == Kind::check_or_filler) out.push_back(kFiller);
        for (char32_t d = U'0'; d <= U'9'; ++d) out.push_back(d);
    }
    for (const auto& [from, to] : pairs.search)
        if (from == c && admits(kind, to) && std::find(out.begin(), out.end(), to) == out.end()) out.push_back(to);
    return out;
}

std::vector<Pos> positions_of(const Check& check)
{
    std::vector<Pos> out;
    for (const Span& s : check.ranges)
        for (int i = 0; i < s.length; ++i) out.push_back({s.line, s.start + i});
    out.push_back(check.digit);
    return out;
}

// Single substitutions at `positions` that make every one of `checks` pass.
std::vector<Candidate> search(Zone* zone, const Layout& layout, const std::vector<Pos>& positions,
                              const std::vector<const Check*>& checks, const Pairs& pairs)
{
    std::vector<Candidate> out;
    for (const Pos& p : positions) {
        const char32_t was = at(*zone, p);
        const Kind kind = kind_at(layout, p);
        int value_passing = -1;
        for (char32_t to : alternatives(was, kind, pairs)) {
            zone->lines[p.line][p.column] = to;
            bool ok = true;
            for (const Check* c : checks) ok = ok && passes(*zone, *c);
            // "<" and "0" weigh alike: a check cannot prefer one of them.
            if (ok && value_of(to) != value_passing) {
                out.push_back({p, to, !admits(kind, was)});
                value_passing = value_of(to);
            }
        }
        zone->lines[p.line][p.column] = was;
    }
    return out;
}

// The one candidate, or the one that replaces a character its position
// cannot hold when the others replace characters that could stand.
const Candidate* decide(const std::vector<Candidate>& candidates)
{
    if (candidates.size() == 1) return &candidates[0];
    const Candidate* typed = nullptr;
    for (const Candidate& c : candidates) {
        if (!c.repairs_type) continue;
        if (typed) return nullptr;
        typed = &c;
    }
    return typed;
}

std::vector<MrzCorrection> listed(const Zone& zone, const std::vector<Candidate>& candidates, MrzFix why)
{
    std::vector<MrzCorrection> out;
    for (const Candidate& c : candidates)
        out.push_back({c.pos.line + 1, c.pos.column + 1, utf8_of(at(zone, c.pos)), utf8_of(c.to), why});
    return out;
}

bool covers(const Check& check, Pos p)
{
    if (check.digit.line == p.line && check.digit.column == p.column) return true;
    for (const Span& s : check.ranges)
        if (s.line == p.line && p.column >= s.start && p.column < s.start + s.length) return true;
    return false;
}

struct CheckState {
    bool valid = false;
    std::vector<Candidate> candidates;  // when failing: the substitutions that would make it pass
};

// Products of the failing checks' candidates larger than this are not tried.
constexpr size_t kMostCombinations = 1024;

// The candidate of each failing check that combination `n` picks: the
// combinations counted in mixed radix over the candidate lists.
std::vector<const Candidate*> combination(const std::vector<CheckState>& states, const std::vector<size_t>& failing,
                                          size_t n)
{
    std::vector<const Candidate*> out;
    for (size_t i : failing) {
        const std::vector<Candidate>& list = states[i].candidates;
        out.push_back(&list[n % list.size()]);
        n /= list.size();
    }
    return out;
}

// Of the failing field checks' candidates, the one choice for each that
// makes the composite pass too.
bool decide_by_composite(Zone* zone, const Layout& layout, std::vector<CheckState>* states)
{
    const Check& composite = layout.checks.back();
    std::vector<size_t> failing;
    size_t combinations = 1;
    for (size_t i = 0; i + 1 < layout.checks.size(); ++i) {
        if ((*states)[i].valid) continue;
        if ((*states)[i].candidates.empty()) return false;
        failing.push_back(i);
        combinations *= (*states)[i].candidates.size();
        if (combinations > kMostCombinations) return false;
    }
    if (failing.empty()) return false;
    size_t chosen = 0;
    int passing = 0;
    for (size_t n = 0; n < combinations && passing < 2; ++n) {
        const std::vector<const Candidate*> picked = combination(*states, failing, n);
        std::vector<char32_t> saved;
        for (const Candidate* c : picked) {
            saved.push_back(at(*zone, c->pos));
            zone->lines[c->pos.line][c->pos.column] = c->to;
        }
        bool ok = passes(*zone, composite);
        for (size_t i : failing) ok = ok && passes(*zone, layout.checks[i]);
        if (ok) {
            ++passing;
            chosen = n;
        }
        for (size_t k = picked.size(); k-- > 0;) zone->lines[picked[k]->pos.line][picked[k]->pos.column] = saved[k];
    }
    if (passing != 1) return false;
    const std::vector<const Candidate*> picked = combination(*states, failing, chosen);
    for (size_t k = 0; k < picked.size(); ++k) {
        const Candidate c = *picked[k];
        put(zone, c.pos, c.to, MrzFix::composite);
        CheckState& state = (*states)[failing[k]];
        state.valid = true;
        state.candidates.clear();
    }
    return true;
}

// The positions the reading was unsure of, where it says and there are
// any; else all: a field's check corrects a doubted character rather than
// one read well, which a check passing by chance would otherwise change.
std::vector<Pos> doubted_first(const Zone& zone, const std::vector<Pos>& positions)
{
    std::vector<Pos> doubted;
    bool told = false;
    for (const Pos& p : positions) {
        const size_t line = static_cast<size_t>(p.line), column = static_cast<size_t>(p.column);
        if (line < zone.doubtful.size() && column < zone.doubtful[line].size()) told = true;
        if (doubtful_at(zone, p)) doubted.push_back(p);
    }
    return told && !doubted.empty() ? doubted : positions;
}

// Field checks first, each corrected by its own one substitution; then the
// composite, deciding between the field checks' candidates or, when they
// all pass, correcting a position only the composite covers.
std::vector<CheckState> run_checks(Zone* zone, const Layout& layout, const Pairs& pairs)
{
    std::vector<CheckState> states(layout.checks.size());
    const size_t field_checks = layout.checks.size() - (layout.composite ? 1 : 0);
    for (size_t i = 0; i < field_checks; ++i) {
        const Check& check = layout.checks[i];
        CheckState& state = states[i];
        state.valid = passes(*zone, check);
        if (state.valid) continue;
        state.candidates = search(zone, layout, doubted_first(*zone, positions_of(check)), {&check}, pairs);
        if (const Candidate* c = decide(state.candidates)) {
            put(zone, c->pos, c->to, MrzFix::check_digit);
            state.valid = true;
            state.candidates.clear();
        }
    }
    if (!layout.composite) return states;
    const Check& composite = layout.checks.back();
    CheckState& state = states.back();
    state.valid = passes(*zone, composite);
    if (state.valid) return states;
    if (decide_by_composite(zone, layout, &states)) {
        state.valid = passes(*zone, composite);
        return states;
    }
    for (size_t i = 0; i < field_checks; ++i)
        if (!states[i].valid) return states;
    // Only the composite checks these positions, so it alone would vouch
    // for a change there; where the reading tells which characters it was
    // unsure of, only those are changed: two slips in the optional data can
    // otherwise be made to pass by changing a character read well.
    std::vector<Pos> own;
    for (const Pos& p : positions_of(composite)) {
        bool shared = false;
        for (size_t i = 0; i < field_checks; ++i) shared = shared || covers(layout.checks[i], p);
        if (!shared && doubtful_at(*zone, p)) own.push_back(p);
    }
    state.candidates = search(zone, layout, own, {&composite}, pairs);
    if (const Candidate* c = decide(state.candidates)) {
        put(zone, c->pos, c->to, MrzFix::composite);
        state.valid = true;
        state.candidates.clear();
    }
    return states;
}

// ---- Fields -------------------------------------------------------------

std::u32string text_of(const Zone& zone, const Spans& spans)
{
    std::u32string out;
    for (const Span& s : spans) out += zone.lines[s.line].substr(s.start, s.length);
    return out;
}

std::u32string trimmed(const std::u32string& text)
{
    const size_t first = text.find_first_not_of(kFiller);
    if (first == std::u32string::npos) return {};
    return text.substr(first, text.find_last_not_of(kFiller) - first + 1);
}

// Filler runs inside a name part read as one space.
std::string name_part(const std::u32string& text)
{
    std::u32string out;
    for (char32_t c : trimmed(text)) {
        if (c != kFiller) {
            out += c;
        } else if (out.empty() || out.back() != U' ') {
            out += U' ';
        }
    }
    return to_utf8(out);
}

void set_field(MrzDocument* doc, const std::string& name, const std::u32string& text)
{
    if (name == "name") {
        const size_t split = text.find(U"<<");
        doc->surname = name_part(text.substr(0, split));
        doc->given_names = split == std::u32string::npos ? std::string() : name_part(text.substr(split + 2));
        return;
    }
    const std::string value = to_utf8(name == "birth_date" || name == "expiry_date" ? text : trimmed(text));
    if (name == "document_code") doc->document_code = value;
    if (name == "issuing_state") doc->issuing_state = value;
    if (name == "document_number") doc->document_number = value;
    if (name == "nationality") doc->nationality = value;
    if (name == "birth_date") doc->birth_date = value;
    if (name == "sex") doc->sex = value;
    if (name == "expiry_date") doc->expiry_date = value;
    if (name == "optional_data") doc->optional_data = value;
    if (name == "optional_data_2") doc->optional_data_2 = value;
}

MrzDocument read_zone(const std::vector<const ZoneLine*>& read, size_t first_line, const Pairs& pairs)
{
    Zone zone;
    for (size_t l = 0; l < read.size(); ++l) {
        zone.lines.push_back(read[l]->text);
        zone.doubtful.push_back(read[l]->doubtful);
        for (MrzCorrection fix : read[l]->fixes) {
            fix.line = static_cast<int>(l) + 1;
            zone.corrections.push_back(fix);
        }
    }
    const std::u32string* texts[kMostZoneLines];
    for (size_t l = 0; l < zone.lines.size(); ++l) texts[l] = &zone.lines[l];
    const Layout layout = layout_for({texts, zone.lines.size()});
    repair_types(&zone, layout, pairs);
    const std::vector<CheckState> states = run_checks(&zone, layout, pairs);

    MrzDocument doc;
    doc.format = layout.format;
    doc.first_line = first_line;
    for (const std::u32string& line : zone.lines) doc.lines.push_back(to_utf8(line));
    doc.valid = true;
    for (const Field& field : layout.fields) {
        const std::u32string text = text_of(zone, field.spans);
        set_field(&doc, field.name, text);
        bool typed = true;
        for (char32_t c : text) typed = typed && admits(field.kind, c);
        if (!typed) {
            doc.mistyped_fields.push_back(field.name);
            doc.valid = false;
        }
    }
    for (size_t i = 0; i < layout.checks.size(); ++i) {
        MrzCheck check;
        check.field = layout.checks[i].field;
        check.digit = utf8_of(at(zone, layout.checks[i].digit));
        check.valid = states[i].valid;
        check.ambiguous = !check.valid && states[i].candidates.size() > 1;
        if (check.ambiguous)
            check.candidates = listed(zone, states[i].candidates,
                                      i + 1 == layout.checks.size() && layout.composite ? MrzFix::composite
                                                                                        : MrzFix::check_digit);
        doc.valid = doc.valid && check.valid;
        doc.checks.push_back(std::move(check));
    }
    doc.corrections = std::move(zone.corrections);
    return doc;
}

// How well lines fit a layout, or -1 when they are no zone: they must
// hold a "<<" somewhere, nearly every character must be of its position's
// kind, and the dates and check digits must be mostly digits (a letter
// with a digit twin counts), which text in capitals never is. Reject marks
// that go on a run of filler, where filler may stand, count as filler: a
// shaded end of a zone loses its chevrons first.
int fit(ZoneTexts lines, const Pairs& pairs)
{
    const Layout layout = layout_for(lines);
    bool double_filler = false;
    int total = 0, typed = 0, digit_places = 0, digits = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        const std::u32string& line = *lines[l];
        double_filler = double_filler || line.find(U"<<") != std::u32string::npos;
        bool in_filler = false;
        for (int c = 0; c < layout.width; ++c) {
            const Kind kind = layout.kinds[l][c];
            const char32_t ch = line[c];
            in_filler = ch == kFiller || (in_filler && ch == kReject);
            ++total;
            if (admits(kind, ch) || (in_filler && ch == kReject && admits(kind, kFiller))) ++typed;
            if (!wants_digit(kind)) continue;
            ++digit_places;
            if (admits(kind, ch) || (is_letter(ch) && digit_twin(pairs, ch) != 0)) ++digits;
        }
    }
    if (!double_filler || typed * 100 < total * 85 || digits * 4 < digit_places * 3) return -1;
    return typed;
}

std::u32string lenient_utf32(const std::string& text)
{
    std::u32string out;
    out.reserve(text.size());  // never fewer bytes than characters
    std::string error;
    if (from_utf8(text, &out, &error)) return out;
    // Only the alphabet matters, and it is ASCII: a broken sequence is one
    // more mark outside it.
    out.clear();
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += static_cast<char32_t>(c);
        } else if ((c & 0xC0) != 0x80) {
            out += kReject;
        }
    }
    return out;
}

}  // namespace

const char* mrz_format_name(MrzFormat format)
{
    switch (format) {
    case MrzFormat::td1: return "TD1";
    case MrzFormat::td2: return "TD2";
    case MrzFormat::td3: return "TD3";
    case MrzFormat::mrv_a: return "MRV-A";
    case MrzFormat::mrv_b: break;
    }
    return "MRV-B";
}

const char* mrz_fix_name(MrzFix why)
{
    switch (why) {
    case MrzFix::length: return "length";
    case MrzFix::letter_case: return "letter_case";
    case MrzFix::filler: return "filler";
    case MrzFix::field_type: return "field_type";
    case MrzFix::check_digit: return "check_digit";
    case MrzFix::composite: break;
    }
    return "composite";
}

int mrz_check_digit(std::u32string_view text)
{
    CheckSum sum;
    for (char32_t c : text)
        if (!sum.add(c)) return -1;
    return sum.digit();
}

std::vector<MrzDocument> find_mrz(const std::vector<std::u32string>& lines, const std::vector<MrzPair>& font_pairs,
                                  const std::vector<std::vector<bool>>* doubtful)
{
    const Pairs pairs = make_pairs(font_pairs);
    std::vector<ZoneLine> read(lines.size());
    std::vector<bool> usable(lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        usable[i] = prepare_line(lines[i], doubtful != nullptr && i < doubtful->size() ? &(*doubtful)[i] : nullptr,
                                 &read[i]);

    std::vector<MrzDocument> out;
    for (size_t a = 0; a < lines.size();) {
        if (!usable[a]) {
            ++a;
            continue;
        }
        size_t b = a + 1;
        while (b < lines.size() && usable[b] && read[b].width == read[a].width) ++b;
        // Within a run of lines of one width, the zones that together fit
        // best: a line left over may stand before, between or after them.
        const size_t group = read[a].width == 30 ? 3 : 2;
        const size_t n = b - a;
        std::vector<long> best(n + 1, 0);
        std::vector<bool> starts(n, false);
        for (size_t i = n; i-- > 0;) {
            best[i] = best[i + 1];
            if (i + group > n) continue;
            const std::u32string* zone[kMostZoneLines];
            for (size_t k = 0; k < group; ++k) zone[k] = &read[a + i + k].text;
            const int f = fit({zone, group}, pairs);
            if (f >= 0 && f + best[i + group] > best[i]) {
                best[i] = f + best[i + group];
                starts[i] = true;
            }
        }
        for (size_t i = 0; i < n;) {
            if (!starts[i]) {
                ++i;
                continue;
            }
            std::vector<const ZoneLine*> zone;
            for (size_t k = 0; k < group; ++k) zone.push_back(&read[a + i + k]);
            out.push_back(read_zone(zone, a + i, pairs));
            i += group;
        }
        a = b;
    }
    return out;
}

std::vector<MrzDocument> find_mrz(const std::vector<std::string>& utf8_lines, const std::vector<MrzPair>& font_pairs,
                                  const std::vector<std::vector<bool>>* doubtful)
{
    std::vector<std::u32string> lines;
    lines.reserve(utf8_lines.size());
    for (const std::string& line : utf8_lines) lines.push_back(lenient_utf32(line));
    return find_mrz(lines, font_pairs, doubtful);
}

std::string mrz_text(const MrzDocument& document)
{
    std::string out;
    for (const std::string& line : document.lines) out += line + "\n";
    return out;
}
