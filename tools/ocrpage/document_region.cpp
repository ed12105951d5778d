// Clearing what surrounds a photographed document.
#include "tools/ocrpage/document_region.h"

#include <vector>

namespace {

// The border's pixels, each once.
template <class Visit>
void for_border(uint32_t w, uint32_t h, Visit visit)
{
    for (uint32_t x = 0; x < w; ++x) {
        visit(x, 0);
        if (h > 1) visit(x, h - 1);
    }
    // The corners went with the top and bottom rows, so the sides run from row 1 to h - 2: a 3 by
    // 3 page gives 6 + 2 = 8 visits. Written as y + 1 < h because h - 1 would wrap at h = 0.
    for (uint32_t y = 1; y + 1 < h; ++y) {
        visit(0, y);
        if (w > 1) visit(w - 1, y);
    }
}

}  // namespace

bool surrounded(const Greymap& grey, uint8_t threshold)
{
    // Without a border both counts would be 0, and 0 >= 0 would pass as surrounded.
    if (grey.width == 0 || grey.height == 0) return false;
    uint64_t border = 0, dark = 0;
    for_border(grey.width, grey.height, [&](uint32_t x, uint32_t y) {
        ++border;
        dark += grey.at(x, y) < threshold;
    });
    // A 10 by 10 page has 36 border pixels, and 0.7 * 36 = 25.2, so 26 of them must be dark.
    return dark >= kLeastSurroundedBorder * border;
}

bool clear_surround(Greymap* grey, uint8_t threshold, uint8_t paper)
{
    const uint32_t w = grey->width, h = grey->height;
    if (!surrounded(*grey, threshold)) return false;

    // 1: surround, reached from the border through dark pixels.
    std::vector<uint8_t> mark(size_t{w} * h, 0);
    std::vector<uint32_t> stack;
    const auto push = [&](uint32_t x, uint32_t y) {
        const size_t at = size_t{y} * w + x;
        // Marking on push, not on pop, puts each pixel on the stack at most once.
        if (mark[at] || grey->grey[at] >= threshold) return;
        mark[at] = 1;
        stack.push_back(static_cast<uint32_t>(at));
    };
    for_border(w, h, push);
    while (!stack.empty()) {
        const uint32_t at = stack.back();
        stack.pop_back();
        const uint32_t x = at % w, y = at / w;
        if (x > 0) push(x - 1, y);
        if (x + 1 < w) push(x + 1, y);
        if (y > 0) push(x, y - 1);
        if (y + 1 < h) push(x, y + 1);
    }
    // Its edge: each round marks the pixels beside the last round's.
    for (int round = 0; round < kSurroundEdge; ++round) {
        // Rounds 0, 1 and 2 spread from marks 1, 2 and 3 and write 2, 3 and 4. The new number
        // keeps a pixel marked in this pass from spreading again before the pass ends. The
        // threshold is not asked here, so light pixels are taken too.
        const uint8_t was = static_cast<uint8_t>(round + 1), now = static_cast<uint8_t>(round + 2);
        for (uint32_t y = 0; y < h; ++y) {
            const uint8_t* row = mark.data() + size_t{y} * w;
            for (uint32_t x = 0; x < w; ++x) {
                if (row[x] != was) continue;
                const auto spread = [&](uint32_t xx, uint32_t yy) {
                    uint8_t& m = mark[size_t{yy} * w + xx];
                    if (m == 0) m = now;
                };
                if (x > 0) spread(x - 1, y);
                if (x + 1 < w) spread(x + 1, y);
                if (y > 0) spread(x, y - 1);
                if (y + 1 < h) spread(x, y + 1);
            }
        }
    }
    // The greys change only now, since the fill above still compares them with the threshold.
    for (size_t i = 0; i < mark.size(); ++i)
        if (mark[i]) grey->grey[i] = paper;
    return true;
}
