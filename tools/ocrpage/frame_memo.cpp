// Frames read once a page.
#include "tools/ocrpage/frame_memo.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

static_assert(std::is_trivially_copyable_v<CharReading>);

uint32_t place_of(const SampleFrame& frame, int reject_above)
{
    uint64_t h = static_cast<uint64_t>(reject_above) << 1 | frame.clipped;
    for (uint32_t row : frame.rows) h = (h ^ row) * 0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(h >> 56) % FrameMemo::kPlaces;
}

bool same(const FrameMemo::Kept& k, const SampleFrame& frame, int reject_above)
{
    return k.reject_above == reject_above && k.clipped == frame.clipped &&
           std::equal(std::begin(frame.rows), std::end(frame.rows), k.rows);
}

}  // namespace

void forget_frames(FrameMemo* memo)
{
    std::fill(std::begin(memo->used), std::end(memo->used), false);
}

CharReading read_frame_kept(FrameMemo* memo, const SampleFrame& frame, int reject_above)
{
    const uint32_t place = place_of(frame, reject_above);
    FrameMemo::Kept& k = memo->kept[place];
    CharReading reading;
    if (memo->used[place] && same(k, frame, reject_above)) {
        std::memcpy(&reading, k.reading, sizeof reading);
        return reading;
    }
    reading = read_frame(frame, reject_above);
    std::copy(std::begin(frame.rows), std::end(frame.rows), k.rows);
    k.reject_above = reject_above;
    k.clipped = frame.clipped;
    std::memcpy(k.reading, &reading, sizeof reading);
    memo->used[place] = true;
    return reading;
}
