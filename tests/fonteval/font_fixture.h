// Small fonts for the fonteval tests, drawn from solid rectangles, and a
// scratch directory to keep them in while the dialogue types their names.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

// Columns x0-x1 and rows y0-y1, both ends included; column 0 is bit 0.
struct Box {
    int x0, y0, x1, y1;
};

struct Glyph {
    uint8_t code;
    std::vector<Box> boxes;
    uint8_t display_char = 0;
};

// One 144-byte record with the extents a font builder derives from the
// bitmap. The limits in the file are deliberately tight (hi_error_abort 5):
// every evaluation must replace them before it measures.
std::string record_bytes(const Glyph& glyph);

// A 144-byte header, the records, the end mark.
std::string font_bytes(std::initializer_list<Glyph> glyphs);

void write_file(const std::filesystem::path& path, const std::string& bytes);
std::string read_file(const std::filesystem::path& path);

// A fresh directory that is the current directory for the object's life,
// so that the names typed in a dialogue find the fixture files.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    void write(const std::string& name, const std::string& bytes) const { write_file(path_ / name, bytes); }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// The shapes the tests are worked out on (all away from the frame's edges
// unless the name says otherwise).
namespace shape {
// A horizontal bar, 20 x 2 = 40 pixels: columns 6-25, rows 15-16.
inline const std::vector<Box> kBar = {{6, 15, 25, 16}};
// A vertical bar, 2 x 12 = 24 pixels: columns 15-16, rows 10-21.
inline const std::vector<Box> kPost = {{15, 10, 16, 21}};
// A 2 x 2 dot at the crossing of the two bars: columns 15-16, rows 15-16.
inline const std::vector<Box> kDot = {{15, 15, 16, 16}};
// The two bars together: 40 + 24 - 4 = 60 pixels.
inline const std::vector<Box> kPlus = {{6, 15, 25, 16}, {15, 10, 16, 21}};
}  // namespace shape

// The plus font: D the dot, H the horizontal bar, P the plus, V the
// vertical bar (codes 68, 72, 80, 86).
std::string plus_font();

// The plus font (D, H, P, V) and, as code 7 standing for "H", the bar two
// rows lower (rows 17-18): a variant of H that reads as H.
inline const std::vector<Box> kLowBar = {{6, 17, 25, 18}};
inline std::string plus_font_with_variant()
{
    return font_bytes({{'D', shape::kDot},
                       {'H', shape::kBar},
                       {'P', shape::kPlus},
                       {'V', shape::kPost},
                       {7, kLowBar, 'H'}});
}
