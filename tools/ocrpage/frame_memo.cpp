// Characters framed and read once a page.
#include "tools/ocrpage/frame_memo.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

// Spares framing and searching the same character twice. The ink and its framing values are hashed
// to a place, the place names a room, and the room serves only when its stored ink and values
// compare equal. Both public calls share one lookup, which yields the frame and its room; a
// reading is added to the room later, by the call that needs one. Frames and readings pass through
// raw byte arrays by memcpy, which this assertion keeps valid.
static_assert(std::is_trivially_copyable_v<CharReading> && std::is_trivially_copyable_v<SampleFrame>);

uint64_t mixed(uint64_t h, uint64_t v) { return (h ^ v) * 0x9E3779B97F4A7C15ull; }

uint32_t place_of(const Bitmap& ink, int32_t below, double scale, int32_t baseline_row)
{
    uint64_t scale_bits;
    std::memcpy(&scale_bits, &scale, sizeof scale_bits);
    uint64_t h = mixed(uint64_t{ink.width} << 32 | ink.height, scale_bits);
    h = mixed(h, static_cast<uint64_t>(static_cast<uint32_t>(below)) << 32 | static_cast<uint32_t>(baseline_row));
    size_t i = 0;
    for (; i + 8 <= ink.bits.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, ink.bits.data() + i, sizeof word);
        h = mixed(h, word);
    }
    for (; i < ink.bits.size(); ++i) h = mixed(h, ink.bits[i]);
    // The top 9 bits give 0 to 511, just the range of kPlaces; with more places the shift must
    // shrink as well, or the upper ones are never picked.
    return static_cast<uint32_t>(h >> 55) % FrameMemo::kPlaces;
}

// Different inks can hash to one place, so the match is decided here on the full values.
bool same(const FrameMemo::Kept& k, const Bitmap& ink, int32_t below, double scale, int32_t baseline_row)
{
    return k.width == ink.width && k.height == ink.height && k.scale == scale && k.below == below &&
           k.baseline_row == baseline_row && std::equal(ink.bits.begin(), ink.bits.end(), k.bits);
}

// The room that holds the ink framed so, framing it there first when it is
// not kept; nullptr when it cannot be kept, *frame then framed anew.
FrameMemo::Kept* room_of(FrameMemo* memo, const Bitmap& ink, int32_t below, double scale, int32_t baseline_row,
                         SampleFrame* frame)
{
    if (ink.bits.size() > FrameMemo::kMostInkBytes) {
        *frame = frame_at_scale(ink, below, scale, baseline_row);
        return nullptr;
    }
    uint16_t& room = memo->room_at[place_of(ink, below, scale, baseline_row)];
    if (room != 0 && same(memo->kept[room - 1], ink, below, scale, baseline_row)) {
        std::memcpy(frame, memo->kept[room - 1].frame, sizeof *frame);
        return &memo->kept[room - 1];
    }
    *frame = frame_at_scale(ink, below, scale, baseline_row);
    // A place taken by other ink keeps its room and is overwritten below; only a free place uses
    // up a new one.
    if (room == 0) {
        if (memo->rooms_taken == FrameMemo::kRooms) return nullptr;
        room = static_cast<uint16_t>(++memo->rooms_taken);
    }
    FrameMemo::Kept& k = memo->kept[room - 1];
    k.width = ink.width;
    k.height = ink.height;
    k.scale = scale;
    k.below = below;
    k.baseline_row = baseline_row;
    std::copy(ink.bits.begin(), ink.bits.end(), k.bits);
    std::memcpy(k.frame, frame, sizeof *frame);
    // The reading bytes may still belong to the ink that held this room before.
    k.read = false;
    return &k;
}

}  // namespace

void forget_frames(FrameMemo* memo)
{
    // The rooms' contents can stay: with every place at 0, none is reached until room_of has
    // refilled it.
    std::fill(std::begin(memo->room_at), std::end(memo->room_at), uint16_t{0});
    memo->rooms_taken = 0;
}

SampleFrame frame_kept(FrameMemo* memo, const Bitmap& ink, int32_t below, double scale, int32_t baseline_row)
{
    SampleFrame frame;
    room_of(memo, ink, below, scale, baseline_row, &frame);
    return frame;
}

CharReading read_character_kept(FrameMemo* memo, const Bitmap& ink, int32_t below, double scale,
                                int32_t baseline_row, int reject_above)
{
    SampleFrame frame;
    FrameMemo::Kept* k = room_of(memo, ink, below, scale, baseline_row, &frame);
    CharReading reading;
    // A reading holds for one limit: another reject_above searches again from the kept frame and
    // replaces it.
    if (k != nullptr && k->read && k->reject_above == reject_above) {
        std::memcpy(&reading, k->reading, sizeof reading);
        return reading;
    }
    reading = read_frame(frame, reject_above);
    if (k == nullptr) return reading;
    k->read = true;
    k->reject_above = reject_above;
    std::memcpy(k->reading, &reading, sizeof reading);
    return reading;
}
