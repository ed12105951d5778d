// Setting text into a page.
#include "tools/textpage/text_render.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

struct Placed {
    const Glyph* glyph;
    int x;  // pen position
    int line;
};

}  // namespace

unsigned pixel_size_for(double points, double dpi)
{
    return static_cast<unsigned>(std::max(1.0, std::round(points * dpi / 72.0)));
}

bool render_text_page(FontFace& face, const std::u32string& text, const TextPageLayout& layout,
                      Bitmap* page, std::string* error)
{
    const int size = static_cast<int>(face.pixel_size());
    if (size == 0) {
        *error = "the face has no pixel size";
        return false;
    }
    const int margin = layout.margin < 0 ? size : layout.margin;
    const int line_height = std::max(1, static_cast<int>(std::lround(size * layout.line_spacing)));

    std::map<char32_t, Glyph> glyphs;
    int blank = size / 2;
    if (face.has_glyph(U' ')) {
        Glyph space;
        if (face.render(U' ', &space, error)) blank = space.advance;
    }
    std::vector<Placed> placed;
    int line = 0, pen = 0, widest = 0;
    for (char32_t c : text) {
        if (c == U'\n') {
            ++line;
            pen = 0;
            continue;
        }
        if (c == U' ' || c == U'\t') {
            pen += c == U' ' ? blank : 8 * blank;
            continue;
        }
        auto it = glyphs.find(c);
        if (it == glyphs.end()) {
            Glyph g;
            if (!face.render(c, &g, error)) return false;
            it = glyphs.emplace(c, std::move(g)).first;
        }
        placed.push_back({&it->second, pen, line});
        widest = std::max(widest, pen + std::max(it->second.advance, it->second.left + static_cast<int>(it->second.bitmap.width)));
        pen += it->second.advance;
    }
    const int lines = text.empty() ? 0 : line + 1;
    const int width = widest + 2 * margin;
    const int height = lines * line_height + 2 * margin;
    *page = Bitmap(static_cast<uint32_t>(std::max(width, 1)), static_cast<uint32_t>(std::max(height, 1)));
    // The baseline of a line: the ascender below its top, the line's spare
    // height shared above and below.
    const int ascent = face.ascender();
    const int spare = std::max(0, line_height - (face.ascender() - face.descender())) / 2;
    for (const Placed& p : placed) {
        const Glyph& g = *p.glyph;
        const int baseline = margin + p.line * line_height + spare + ascent;
        const int x0 = margin + p.x + g.left;
        const int y0 = baseline - g.top;
        for (uint32_t y = 0; y < g.bitmap.height; ++y) {
            const int py = y0 + static_cast<int>(y);
            if (py < 0 || py >= static_cast<int>(page->height)) continue;
            for (uint32_t x = 0; x < g.bitmap.width; ++x) {
                const int px = x0 + static_cast<int>(x);
                if (px < 0 || px >= static_cast<int>(page->width)) continue;
                if (g.bitmap.ink(x, y)) page->set_ink(static_cast<uint32_t>(px), static_cast<uint32_t>(py));
            }
        }
    }
    return true;
}
