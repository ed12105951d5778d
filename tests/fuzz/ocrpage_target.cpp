// An arbitrary small bitmap laid out and read by ocrpage with a bundled
// font (OCR-B, prepared once).
//
// The first input byte says whether the page is only laid out (bit 7 set)
// or read, and gives its width: 8 to 39 pixels for a layout, 8 to 23 for a
// reading; the rest are the rows, most significant bit leftmost, as many
// whole rows as the bytes hold up to 48 (a layout) or 24 (a reading). A
// reading reads the first line of the page cut down to that line's first
// character (the line's rows, the character's columns), so that one input
// costs a few searches of one character. Checks: every component,
// character and line box lies within the page; every character belongs to
// one line, in order; the reading has one entry a character and one a line;
// a character read names a record of the font.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tools/ocrpage/layout.h"
#include "tools/ocrpage/page_reading.h"
#include "tools/ocrpage/reading_font.h"

namespace {

constexpr uint32_t kLayoutRows = 48;
constexpr uint32_t kReadingRows = 24;
constexpr int kRejectAbove = 40;  // as the tools' default reading

const FontGeometry& font()
{
    static const FontGeometry* geometry = [] {
        auto* g = new FontGeometry;
        std::string error;
        if (!prepare_reading_font(std::string(OCRWORK_SOURCE_DIR) + "/samples/ocr-b.fnt", {}, g, &error)) std::abort();
        return g;
    }();
    return *geometry;
}

bool inside(const Box& b, const Bitmap& page)
{
    return !b.empty() && b.x0 >= 0 && b.y0 >= 0 && b.x1 <= static_cast<int32_t>(page.width) &&
           b.y1 <= static_cast<int32_t>(page.height);
}

bool only_laid_out(const uint8_t* data) { return data[0] & 0x80; }

Bitmap page_of(const uint8_t* data, size_t size)
{
    const bool layout = only_laid_out(data);
    const uint32_t width = 8 + (data[0] & (layout ? 0x1F : 0x0F));
    const uint32_t stride = (width + 7) / 8;
    const uint32_t height =
        std::min<uint32_t>(static_cast<uint32_t>((size - 1) / stride), layout ? kLayoutRows : kReadingRows);
    Bitmap page(width, height);
    for (uint32_t y = 0; y < height; ++y) {
        std::copy_n(data + 1 + size_t{y} * stride, stride, page.row(y));
        page.row(y)[stride - 1] &= page.last_byte_mask();
    }
    return page;
}

// The part of `page` within `box`.
Bitmap cut(const Bitmap& page, const Box& box)
{
    Bitmap part(static_cast<uint32_t>(box.width()), static_cast<uint32_t>(box.height()));
    for (int32_t y = box.y0; y < box.y1; ++y)
        for (int32_t x = box.x0; x < box.x1; ++x)
            if (page.ink(static_cast<uint32_t>(x), static_cast<uint32_t>(y)))
                part.set_ink(static_cast<uint32_t>(x - box.x0), static_cast<uint32_t>(y - box.y0));
    return part;
}

// The rows of the first line, the columns of its first character.
Box first_character(const PageLayout& layout)
{
    const PageLine& line = layout.lines.front();
    Box box = layout.chars[line.first_char].box;
    box.y0 = line.box.y0;
    box.y1 = line.box.y1;
    return box;
}

void check_layout(const Bitmap& page, const PageLayout& layout)
{
    for (const Component& c : layout.ink.components) FUZZ_CHECK(inside(c.box, page) && c.pixels > 0);
    for (const PageChar& c : layout.chars) {
        FUZZ_CHECK(inside(c.box, page));
        FUZZ_CHECK(size_t{c.first_part} + c.part_count <= layout.parts.size());
    }
    uint32_t next_char = 0;
    for (const PageLine& line : layout.lines) {
        FUZZ_CHECK(inside(line.box, page));
        FUZZ_CHECK(line.first_char == next_char && line.char_count > 0);
        next_char += line.char_count;
    }
    FUZZ_CHECK(next_char == layout.chars.size());
}

void check_ocrpage(const uint8_t* data, size_t size)
{
    const FontGeometry& geometry = font();
    if (size < 2) return;
    const Bitmap page = page_of(data, size);
    if (page.height == 0) return;

    // Both are laid out and read afresh for each page; kept, they keep
    // their room.
    static PageLayout& layout = *new PageLayout;
    static PageReading& reading = *new PageReading;
    layout_page(page, &layout);
    check_layout(page, layout);
    if (only_laid_out(data) || layout.lines.empty()) return;

    const Bitmap part = cut(page, first_character(layout));
    static const std::vector<bool> lines{true};
    ReadOptions options{kRejectAbove};
    options.lines = &lines;
    read_page(part, geometry, options, &reading);
    check_layout(part, reading.layout);
    FUZZ_CHECK(reading.chars.size() == reading.layout.chars.size());
    FUZZ_CHECK(reading.lines.size() == reading.layout.lines.size());
    for (const CharReading& c : reading.chars) {
        if (c.how == HowFound::rejected) continue;
        FUZZ_CHECK(c.record < 113);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    check_ocrpage(data, size);
    return 0;
}
