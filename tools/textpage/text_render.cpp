// Setting text into a page.
#include "tools/textpage/text_render.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "tools/imageio/page_limits.h"

namespace {

// A glyph's place before the page exists, relative to the margins. The pointer leads into the
// glyph map of render_text_page, which must outlive it.
struct Placed {
    const Glyph* glyph;
    int64_t x;  // pen position
    int64_t line;
};

}  // namespace

unsigned pixel_size_for(double points, double dpi)
{
    // 10 points at 300 dpi are 41.67, so 42 pixels. Half a point at 10 dpi rounds to 0 and is
    // raised to 1.
    return static_cast<unsigned>(std::max(1.0, std::round(points * dpi / 72.0)));
}

// Works in two passes: the first places the glyphs and measures the text, the second draws them on
// a page of that size.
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

    // Each distinct character is rendered once. Map nodes stay put as the map grows, so the
    // pointers kept in placed remain valid.
    std::map<char32_t, Glyph> glyphs;
    int blank = size / 2;
    if (face.has_glyph(U' ')) {
        Glyph space;
        // A space that fails to render is no error here; half the pixel size stays in use.
        if (face.render(U' ', &space, error)) blank = space.advance;
    }
    std::vector<Placed> placed;
    // Wide enough for any text that fits in memory; the page size is
    // checked before anything is drawn.
    int64_t line = 0, pen = 0, widest = 0;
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
        // Ink may reach past the advance: with the pen at 100, advance 10, left 2 and a bitmap 11
        // wide, the line reaches 113. Trailing blanks do not widen the page, as only glyphs get
        // here.
        widest = std::max<int64_t>(widest, pen + std::max<int64_t>(it->second.advance, it->second.left + int64_t{it->second.bitmap.width}));
        pen += it->second.advance;
    }
    const int64_t lines = text.empty() ? 0 : line + 1;
    // At least one pixel each way, even for an empty text without margins.
    const int64_t width = std::max<int64_t>(widest + 2 * int64_t{margin}, 1);
    const int64_t height = std::max<int64_t>(lines * line_height + 2 * int64_t{margin}, 1);
    if (!page_size_ok(static_cast<uint64_t>(width), static_cast<uint64_t>(height), error)) {
        *error = "the page would be too large: " + *error;
        return false;
    }
    *page = Bitmap(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    // The baseline of a line: the ascender below its top, the line's spare
    // height shared above and below.
    const int ascent = face.ascender();
    // A line height of 53 with ascender 40 and descender -10 leaves 3, so 1 goes above. When the
    // face is taller than the line, this stays 0 and neighbouring lines may overlap.
    const int spare = std::max(0, line_height - (face.ascender() - face.descender())) / 2;
    for (const Placed& p : placed) {
        const Glyph& g = *p.glyph;
        const int64_t baseline = margin + p.line * line_height + spare + ascent;
        const int64_t x0 = margin + p.x + g.left;
        const int64_t y0 = baseline - g.top;
        for (uint32_t y = 0; y < g.bitmap.height; ++y) {
            // Signed, since a glyph may begin above or left of the page; such pixels are skipped
            // before the casts to unsigned.
            const int64_t py = y0 + y;
            if (py < 0 || py >= int64_t{page->height}) continue;
            for (uint32_t x = 0; x < g.bitmap.width; ++x) {
                const int64_t px = x0 + x;
                if (px < 0 || px >= int64_t{page->width}) continue;
                if (g.bitmap.ink(x, y)) page->set_ink(static_cast<uint32_t>(px), static_cast<uint32_t>(py));
            }
        }
    }
    return true;
}
