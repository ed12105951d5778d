// Learning a page's own cut from its first reading.
#include "tools/ocrpage/page_learning.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "ocr/ocr.h"
#include "tools/ocrpage/frame_distance.h"
#include "tools/ocrpage/look_alikes.h"
#include "tools/ocrpage/pieces.h"
#include "tools/ocrpage/popcount_clones.h"
#include "tools/ocrpage/reading_font.h"

namespace {

// Instances a code needs before its reference is learned: a majority of
// two is either one of them.
constexpr int kLeastInstances = 3;

// Accepted by a search and covered within its limit from both sides: what
// the second reading must be of a character to change the first's.
bool accepted_whole(const CharReading& r, const PageChar& c)
{
    return r.how == HowFound::accepted && !r.clipped && !c.split && r.total < ocr_record(r.record).accept_limit;
}

// Confident: that, well within its limit (under half of it), and not
// decided against the search by its size.
bool confident(const CharReading& r, const PageChar& c)
{
    return accepted_whole(r, c) && !r.by_proportions && !r.by_pixels && r.error * 2 < ocr_record(r.record).accept_limit;
}

// Two frames of nearly one shape: what differs between them, a pixel's
// displacement allowed, is under a quarter of their ink.
OCRPAGE_POPCOUNT_CLONES bool alike(const uint32_t* a, const uint32_t* b)
{
    int differ = 0, ink = 0;
    for (int32_t y = 0; y < kFrameSide; ++y) {
        const uint32_t near_b = b[y] | b[y] << 1 | b[y] >> 1 | (y > 0 ? b[y - 1] : 0) | (y + 1 < kFrameSide ? b[y + 1] : 0);
        const uint32_t near_a = a[y] | a[y] << 1 | a[y] >> 1 | (y > 0 ? a[y - 1] : 0) | (y + 1 < kFrameSide ? a[y + 1] : 0);
        differ += std::popcount(a[y] & ~near_b) + std::popcount(b[y] & ~near_a);
        ink += std::popcount(a[y]) + std::popcount(b[y]);
    }
    return ink > 0 && differ * 4 < ink;
}

struct Votes {
    std::array<uint16_t, kFrameSide * kFrameSide> ink{};
    int instances = 0;
    void add(const SampleFrame& frame)
    {
        for (int32_t y = 0; y < kFrameSide; ++y)
            for (uint32_t row = frame.rows[y]; row != 0; row &= row - 1)
                ++ink[static_cast<size_t>(y * kFrameSide + std::countr_zero(row))];
        ++instances;
    }
};

// A code that the page prints in a cut of its own may have no confident
// instance at all: no search accepts any, and each is read as the code by
// the measurement against every reference, or rejected with that code the
// nearest. So many such characters of one code are its instances.
constexpr int kLeastRejectedInstances = 5;

// The frame moved by at most a pixel each way to lie as the font's
// reference of its code lies: instances framed a pixel apart would
// otherwise blur their majority.
OCRPAGE_POPCOUNT_CLONES SampleFrame aligned_to(const SampleFrame& frame, const ReferenceRecord& ref)
{
    int best_dx = 0, best_dy = 0, best = 1 << 30;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            int differ = 0;
            for (int32_t y = 0; y < kFrameSide; ++y) differ += std::popcount(shifted_row(frame, y - dy, dx) ^ ref.bitmap[y]);
            if (differ < best || (differ == best && dx == 0 && dy == 0)) best = differ, best_dx = dx, best_dy = dy;
        }
    SampleFrame out;
    for (int32_t y = 0; y < kFrameSide; ++y) out.rows[y] = shifted_row(frame, y - best_dy, best_dx);
    return out;
}

// A code's shape learned from the page: the majority of its confident
// instances (own) or else of its doubtful ones.
struct Learned {
    uint16_t slot;
    bool own;
    int instances;
    uint32_t rows[kFrameSide];
};

// Ink at least twice as tall as a reference's, and taller by kFarTaller
// rows or more, is not that reference's cut, however well the reference's
// few pixels lie inside each instance: a filler cut flat reads as a hyphen
// so.
constexpr int kFarTaller = 6;

bool far_taller_than(const uint32_t* rows, const ReferenceRecord& ref)
{
    int first = -1, last = -1;
    for (int32_t y = 0; y < kFrameSide; ++y)
        if (rows[y] != 0) last = y, first = first < 0 ? y : first;
    const int height = first < 0 ? 0 : last - first + 1;
    return height >= 2 * ref.ink_height && height >= ref.ink_height + kFarTaller;
}

// A shape learned from doubtful characters that cannot be a cut of the
// code they were read as: in other pieces than the font's reference of it,
// or far taller.
bool cannot_be_its_code(const Learned& l, PieceCounts* pieces)
{
    return !l.own && (count_pieces(l.rows) != pieces_of(pieces, l.slot) || far_taller_than(l.rows, ocr_record(l.slot)));
}

// The reference of the font that `shape` lies nearest, of those drawn in
// `shape_pieces` pieces that it is not far taller than; kNoRecord if none.
uint16_t nearest_reference(const uint32_t* shape, int shape_pieces, PieceCounts* pieces)
{
    SampleFrame frame;
    std::memcpy(frame.rows, shape, sizeof frame.rows);
    uint16_t nearest = kNoRecord;
    int nearest_apart = 0;
    for (uint16_t slot = 0; slot < ocr.record_count; ++slot) {
        const ReferenceRecord& ref = ocr_record(slot);
        if (ocr_find_reference(ref.code) != slot || pieces_of(pieces, slot) != shape_pieces || far_taller_than(shape, ref))
            continue;
        const int a = pixels_apart(frame, ref);
        if (nearest == kNoRecord || a < nearest_apart) nearest = slot, nearest_apart = a;
    }
    return nearest;
}

// Whether another shape learned (in `others`, `n` of them) lies nearer
// `l`'s than half as far as the font's reference of l's code: the same
// glyph, framed otherwise where it was read as another code.
bool another_learned_nearer(const Learned& l, const Learned* others, size_t n)
{
    SampleFrame shape;
    std::memcpy(shape.rows, l.rows, sizeof shape.rows);
    const int own = pixels_apart(shape, ocr_record(l.slot));
    static ReferenceRecord other;
    for (size_t j = 0; j < n; ++j) {
        if (&others[j] == &l || others[j].slot == l.slot) continue;
        std::memcpy(other.bitmap, others[j].rows, sizeof other.bitmap);
        if (pixels_apart(shape, other) * 2 < own) return true;
    }
    return false;
}

// A shape that cannot be a cut of the code its doubtful characters were
// read as is the page's cut of the code whose reference in the font it
// lies nearest, of those in as many pieces: a filler cut flat and light,
// which the searches read as "=" or "-" throughout, is nearer the font's
// "<", and learned as "=" it would read every filler so. From
// kLeastRetargeted instances only: fewer say too little against the
// searches, and are dropped where another shape learned is that one's
// glyph (a few fillers read as "-" where most were read as "<"). Where the
// nearest code learned a shape already, the doubtful one is dropped too.
// The entries kept are moved to the front; returns how many.
constexpr int kLeastRetargeted = 2 * kLeastRejectedInstances;

size_t retarget_doubtful(Learned* learned, size_t count, PieceCounts* pieces)
{
    static Learned given[kWholeSlots];
    std::copy(learned, learned + count, given);
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        Learned l = given[i];
        if (cannot_be_its_code(l, pieces)) {
            if (l.instances < kLeastRetargeted) {
                if (another_learned_nearer(given[i], given, count)) continue;
            } else if (const uint16_t nearest = nearest_reference(l.rows, count_pieces(l.rows), pieces);
                       nearest != kNoRecord && nearest != l.slot) {
                const auto holds = [&](const Learned& o) { return o.slot == nearest; };
                if (std::any_of(learned, learned + kept, holds) || std::any_of(given + i + 1, given + count, holds))
                    continue;
                l.slot = nearest;
            }
        }
        learned[kept++] = l;
    }
    return kept;
}

}  // namespace

namespace {

void count(const CharReading& r, ReadingMeasures* m)
{
    ++m->characters;
    m->accepted += r.how == HowFound::accepted;
    m->rejected += r.how == HowFound::rejected;
    m->near += r.how == HowFound::rejected || near_its_limit(r);
    m->totals += std::min<uint32_t>(r.total, 100);
}

}  // namespace

ReadingMeasures measure_reading(const PageReading& reading)
{
    ReadingMeasures m;
    for (const CharReading& r : reading.chars) count(r, &m);
    return m;
}

ReadingMeasures measure_lines(const PageReading& reading, const std::vector<bool>& lines)
{
    ReadingMeasures m;
    const PageLayout& layout = reading.layout;
    for (size_t l = 0; l < layout.lines.size() && l < lines.size(); ++l) {
        if (!lines[l]) continue;
        const PageLine& line = layout.lines[l];
        for (uint32_t i = 0; i < line.char_count; ++i) count(reading.chars[line.first_char + i], &m);
    }
    return m;
}

namespace {

// The second reading is drawn on when it has clearly fewer characters near
// their limits (a quarter fewer): a page whose first reading was right
// keeps about as many near its limits either way. What it rejects that the
// first read is never taken (only characters it reads confidently are).
bool better(const ReadingMeasures& first, const ReadingMeasures& second)
{
    return second.near * 4 <= first.near * 3;
}

// Whether the references in slots a and b are look-alikes by what the
// table knows, either way: a round shape keeps only its nearest few.
bool known_look_alikes(const LookAlikeTable& table, uint16_t a, uint16_t b)
{
    const auto lists = [&](uint16_t x, uint16_t y) {
        if (x >= kWholeSlots || !table.known[x]) return false;
        return std::find(table.other[x], table.other[x] + table.count[x], y) != table.other[x] + table.count[x];
    };
    return lists(a, b) || lists(b, a);
}

// Whether the font's reference in slot `second` is a look-alike of what
// the first reading read. The font's look-alikes are decided by the frame's own pixels
// against the font's references; learned from a page worn alike (blurred
// "0", "8" and "B" of a face whose "0" is dotted) they are nearer one
// another still, and the second reading's smaller error between them tells
// nothing.
bool look_alike_read(const PageReading& reading, const CharReading& first, uint16_t second)
{
    return first.how != HowFound::rejected && known_look_alikes(reading.look_alikes, first.record, second);
}

}  // namespace

SecondPass read_again_with_own_cut(const Bitmap& page, const ReadOptions& options, const FontGeometry& geometry,
                                   PageReading* reading, PageReading* scratch)
{
    SecondPass pass;
    pass.first = measure_reading(*reading);
    if (pass.first.characters == 0 || pass.first.near < kSecondPassNearShare * pass.first.characters) return pass;

    // The confident characters' frames, code by code, as they were read.
    static Votes votes[256], rejected[256];
    for (Votes& v : votes) v = Votes{};
    for (Votes& v : rejected) v = Votes{};
    const PageLayout& layout = reading->layout;
    std::vector<bool> unsure(reading->chars.size());
    // Only lines that hold a character the first reading was unsure of can
    // change: the others are not read again.
    std::vector<bool> again(layout.lines.size(), false);
    for (size_t l = 0; l < layout.lines.size(); ++l) {
        const PageLine& line = layout.lines[l];
        const double scale = reading->lines[l].scale;
        for (uint32_t i = 0; i < line.char_count; ++i) {
            const PageChar& c = layout.chars[line.first_char + i];
            const CharReading& r = reading->chars[line.first_char + i];
            // Not accepted by any search with the family test: a character
            // that a search accepted, however near its limit, is the font's
            // to read; learned references of worn instances accept too much.
            unsure[line.first_char + i] = r.how != HowFound::accepted;
            if (unsure[line.first_char + i]) again[l] = true;
            // Twins stay the font's: learned from the page at the frame's
            // size they would be as alike, and their heights in the font
            // are what tells them apart.
            // Characters no search accepted vote for the code they were read
            // as, or the nearest reference of a rejection, apart: they
            // count only for a code never read confidently.
            const uint16_t* twins = nullptr;
            const bool sure = confident(r, c);
            const uint16_t slot = r.how == HowFound::rejected ? r.nearest : r.record;
            // A speck read as a period or a hyphen would teach its code the
            // speck's shape.
            if (slot == kNoRecord || c.split || r.noise || (!sure && r.how == HowFound::accepted)) continue;
            if (twins_of(&reading->twins, slot, &twins) != 0) continue;
            const bool nearest = !sure;
            const SampleFrame frame =
                aligned_to(frame_on_its_line(layout, line, c, scale, geometry.baseline_row), ocr_record(slot));
            (nearest ? rejected : votes)[ocr_record(slot).code].add(frame);
        }
    }

    // The look-alikes of what the page was read as, found while the engine
    // holds the font's own references (most are known already), and each
    // code's slot in the font: the learned font orders its slots anew.
    for (const CharReading& r : reading->chars) {
        const uint16_t* others = nullptr;
        if (r.how != HowFound::rejected) look_alikes_of(&reading->look_alikes, r.record, &others);
    }
    static uint16_t font_slot[256];
    for (int code = 0; code < 256; ++code) font_slot[code] = ocr_find_reference(static_cast<uint8_t>(code));

    // The engine keeps the font it was given, whatever the second reading
    // made of it.
    const ReadingMeasures first_again = measure_lines(*reading, again);
    static decltype(ocr.font) font_before;
    font_before = ocr.font;
    struct Restore {
        ~Restore()
        {
            ocr.font = font_before;
            OCR0();
        }
    } restore;
    // Each code's majority, from its confident instances or else its
    // doubtful ones.
    static Learned learned[kWholeSlots];
    size_t count = 0;
    for (uint16_t slot = 0; slot < ocr.record_count; ++slot) {
        const ReferenceRecord& ref = ocr_record(slot);
        if (ocr_find_reference(ref.code) != slot) continue;
        const bool own = votes[ref.code].instances >= kLeastInstances;
        if (!own && rejected[ref.code].instances < kLeastRejectedInstances) continue;
        const Votes& v = own ? votes[ref.code] : rejected[ref.code];
        Learned& l = learned[count];
        l = Learned{slot, own, v.instances, {}};
        for (int32_t y = 0; y < kFrameSide; ++y)
            for (int32_t x = 0; x < kFrameSide; ++x)
                if (v.ink[static_cast<size_t>(y * kFrameSide + x)] * 2 > v.instances) l.rows[y] |= uint32_t{1} << x;
        if (std::all_of(l.rows, l.rows + kFrameSide, [](uint32_t r) { return r == 0; })) continue;
        ++count;
    }
    count = retarget_doubtful(learned, count, &reading->pieces);
    // How far each shape learned lies from its code's reference in the font.
    static int apart[kWholeSlots];
    for (size_t i = 0; i < count; ++i) {
        SampleFrame shape;
        std::memcpy(shape.rows, learned[i].rows, sizeof shape.rows);
        apart[i] = pixels_apart(shape, ocr_record(learned[i].slot));
    }
    for (size_t i = 0; i < count; ++i) {
        const Learned& l = learned[i];
        // Two codes learned from doubtful characters of one shape (a flat
        // filler read now as "<", now as "-" or "=") would be twins of the
        // page's making: only the code whose reference in the font that
        // shape is nearer learns it, the code read more often where they
        // are as near.
        bool outnumbered = false;
        for (size_t j = 0; j < count && !l.own && !outnumbered; ++j) {
            if (j == i || !alike(l.rows, learned[j].rows)) continue;
            outnumbered = apart[j] != apart[i] ? apart[j] < apart[i] : learned[j].instances > l.instances;
        }
        if (outnumbered) continue;
        std::memcpy(ocr_record(l.slot).bitmap, l.rows, sizeof l.rows);
        ++pass.learned;
        pass.instances += static_cast<uint32_t>(l.instances);
    }
    if (pass.learned == 0) return pass;
    FontGeometry learned_geometry;
    std::string error;
    if (!OCR0() || !prepare_loaded_font({}, &learned_geometry, &error)) return pass;
    pass.tried = true;
    ReadOptions only_again = options;
    only_again.lines = &again;
    read_page(page, learned_geometry, only_again, scratch);
    pass.second = measure_lines(*scratch, again);
    if (scratch->chars.size() != reading->chars.size() || !better(first_again, pass.second)) return pass;
    // Only what the first reading was unsure of is taken from the second,
    // where the second is sure of it and its own references cover it better
    // than the font's did: a character that the font accepted keeps that
    // reading.
    // A character read whole from two pieces in one reading and not in the
    // other is not the same character in both: it keeps the first.
    const auto joined_at = [&](size_t k) {
        return k < reading->chars.size() && (reading->chars[k].joined || scratch->chars[k].joined);
    };
    for (size_t k = 0; k < reading->chars.size(); ++k) {
        CharReading& mine = reading->chars[k];
        const CharReading& again = scratch->chars[k];
        if (joined_at(k) || joined_at(k + 1)) continue;
        if (!unsure[k] || again.code == mine.code || !accepted_whole(again, layout.chars[k]) || again.total >= mine.total)
            continue;
        if (look_alike_read(*reading, mine, font_slot[again.code])) continue;
        mine = again;
        mine.second_pass = true;
        ++pass.changed;
    }
    pass.taken = true;
    decide_filler_runs(reading);
    return pass;
}
