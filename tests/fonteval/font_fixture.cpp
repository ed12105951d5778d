/*
 * Builds font files from rectangles and gives tests a temporary directory to keep them in. Each
 * glyph is drawn into 32 row masks, from which its margins, sizes and zone classes are derived
 * before everything is packed into a 144-byte record. A whole font is a zeroed record, the glyph
 * records in the order given, and an end mark.
 */
#include "tests/fonteval/font_fixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace {

void put16(std::string& bytes, int at, unsigned value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

// (empty bits below the lowest set bit, lowest to highest set bit); (32, 0)
// without a set bit.
void extent(uint32_t v, int* leading, int* span)
{
    // Without a set bit the scans below would shift by 32 or more, which is undefined.
    if (v == 0) {
        *leading = 32;
        *span = 0;
        return;
    }
    int low = 0;
    while (((v >> low) & 1) == 0) ++low;
    int high = 31;
    while (((v >> high) & 1) == 0) --high;
    *leading = low;
    *span = high - low + 1;
}

// Counts the pixels of one 8x8 zone: p = 1, q = 2 covers columns 8-15 of rows 16-23.
int zone_count(const uint32_t* rows, int p, int q)
{
    int n = 0;
    for (int r = 8 * q; r < 8 * q + 8; ++r) n += __builtin_popcount((rows[r] >> (8 * p)) & 0xFF);
    return n;
}

}  // namespace

std::string record_bytes(const Glyph& glyph)
{
    uint32_t rows[32] = {};
    for (const Box& box : glyph.boxes) {
        // Box edges are inclusive and must lie in 0-31. OR lets boxes overlap without counting
        // shared pixels twice.
        for (int y = box.y0; y <= box.y1; ++y) {
            for (int x = box.x0; x <= box.x1; ++x) rows[y] |= uint32_t{1} << x;
        }
    }
    uint32_t columns = 0;
    uint32_t occupied = 0;
    for (int r = 0; r < 32; ++r) {
        columns |= rows[r];
        if (rows[r] != 0) occupied |= uint32_t{1} << r;
    }
    int left_margin = 0, ink_width = 0, first_row = 0, ink_height = 0;
    extent(columns, &left_margin, &ink_width);
    extent(occupied, &first_row, &ink_height);
    unsigned zone_low = 0, zone_high = 0;
    for (int p = 0; p < 4; ++p) {
        for (int q = 0; q < 4; ++q) {
            const int n = zone_count(rows, p, q);
            // The two bits together give the class: 0-4 pixels make 2, 5-8 make 0, 9-14 make 1,
            // 15-64 make 3.
            const unsigned low = n > 8 ? 1 : 0;                  // classes 1 and 3
            const unsigned high = n <= 4 || n > 14 ? 1 : 0;      // classes 2 and 3
            zone_low |= low << (4 * p + q);
            zone_high |= high << (4 * p + q);
        }
    }
    std::string bytes(144, '\0');
    bytes[1] = static_cast<char>(glyph.code);
    bytes[2] = static_cast<char>(ink_height);
    bytes[4] = static_cast<char>(ink_width);
    bytes[5] = static_cast<char>(left_margin);
    bytes[6] = 5;   // hi_error_abort
    bytes[7] = 25;  // accept_limit
    bytes[8] = 13;  // lo_error_abort
    bytes[10] = static_cast<char>(glyph.display_char);
    // A row takes four bytes, so this is the first inked row's offset within the bitmap: row 15
    // gives 60.
    bytes[11] = static_cast<char>(4 * first_row);
    put16(bytes, 12, zone_low);
    put16(bytes, 14, zone_high);
    for (int r = 0; r < 32; ++r) {
        for (int b = 0; b < 4; ++b) bytes[16 + 4 * r + b] = static_cast<char>((rows[r] >> (8 * b)) & 0xFF);
    }
    return bytes;
}

std::string font_bytes(std::initializer_list<Glyph> glyphs)
{
    std::string bytes(144, '\0');
    for (const Glyph& glyph : glyphs) bytes += record_bytes(glyph);
    bytes += '\xFF';
    return bytes;
}

void write_file(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const std::filesystem::path& path)
{
    // A missing file reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ScratchDirectory::ScratchDirectory() : previous_(std::filesystem::current_path())
{
    std::string pattern = (std::filesystem::temp_directory_path() / "fonteval-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch directory");
    path_ = pattern;
    // Moves the whole process, so fonts can be typed by bare file name.
    std::filesystem::current_path(path_);
}

ScratchDirectory::~ScratchDirectory()
{
    // Error codes keep the destructor from throwing; the directory is left before it is removed.
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string plus_font()
{
    return font_bytes({{'D', shape::kDot}, {'H', shape::kBar}, {'P', shape::kPlus}, {'V', shape::kPost}});
}
