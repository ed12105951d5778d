/*
 * Wraps one FreeType library and one open face, and turns characters into bi-level bitmaps. open
 * must come first, and a size must be set, through open or set_pixel_size, before render. render
 * looks up the glyph, lets FreeType load and render it into the face's slot, checks the bitmap's
 * rows and has copy_ink reduce it to ink or no ink. FreeType's 26.6 measures pass through pixels
 * on their way out, its errors through freetype_message. A pixel_size_ of 0 stands for no size
 * chosen yet.
 */
#include "tools/fonts/font_face.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

// The header only declares this struct, which keeps FreeType's types out of the files that include
// it. Null means not started or not open, and the methods test for it.
struct FontFace::Handles {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

namespace {

// The text of a FreeType error. Builds without FT_CONFIG_OPTION_ERROR_STRINGS
// give none through FT_Error_String, so the table of FreeType's own error
// texts is compiled in from its error header.
const char* freetype_error_text(FT_Error code)
{
#undef FTERRORS_H_
// Reading the error header with these macros turns its list into one switch, with a case per error
// code that returns its text. The #undef above is needed because the header's guard could
// otherwise leave the second reading empty.
#define FT_ERROR_START_LIST switch (code) {
#define FT_ERRORDEF(e, v, s) \
    case v: return s;
#define FT_ERROR_END_LIST }
#include FT_ERRORS_H
    return nullptr;
}

std::string freetype_message(FT_Error code)
{
    const char* text = FT_Error_String(code);
    if (text == nullptr) text = freetype_error_text(code);
    if (text != nullptr) return text;
    char number[32];
    std::snprintf(number, sizeof number, "FreeType error %d", code);
    return number;
}

// Whole pixels from FreeType's 26.6 fixed point, rounded.
int pixels(FT_Pos value)
{
    // One pixel is 64 units, and adding 32 rounds halves up: 800, or 12.5 pixels, becomes 832 >> 6
    // = 13.
    return static_cast<int>((value + 32) >> 6);
}

// A strike's size as a user names it: its nominal em in whole pixels.
unsigned strike_size(const FT_Bitmap_Size& size)
{
    return size.y_ppem != 0 ? static_cast<unsigned>(pixels(size.y_ppem))
                            : static_cast<unsigned>(size.height);
}

// The bytes a row of the bitmap's pixel mode takes at least.
uint64_t row_bytes(const FT_Bitmap& b)
{
    // Widening to 64 bits keeps the arithmetic from wrapping. A mono row of 20 pixels takes (20 +
    // 7) / 8 = 3 bytes.
    switch (b.pixel_mode) {
    case FT_PIXEL_MODE_MONO: return (uint64_t{b.width} + 7) / 8;
    case FT_PIXEL_MODE_GRAY2: return (uint64_t{b.width} + 3) / 4;
    case FT_PIXEL_MODE_GRAY4: return (uint64_t{b.width} + 1) / 2;
    case FT_PIXEL_MODE_BGRA: return uint64_t{b.width} * 4;
    default: return b.width;
    }
}

// Grey (or converted mono) levels from the middle up are ink; colour
// bitmaps by their alpha.
bool copy_ink(const FT_Bitmap& source, Bitmap* out, FT_Library library, std::string* error)
{
    *out = Bitmap(source.width, source.rows);
    // A character without ink, such as a space, succeeds with an empty bitmap.
    if (source.width == 0 || source.rows == 0) return true;
    if (source.pixel_mode == FT_PIXEL_MODE_BGRA) {
        // A negative pitch stores the rows bottom up from the buffer's start.
        const ptrdiff_t pitch = source.pitch < 0 ? -source.pitch : source.pitch;
        for (uint32_t y = 0; y < source.rows; ++y) {
            const uint32_t stored = source.pitch < 0 ? source.rows - 1 - y : y;
            const unsigned char* row = source.buffer + static_cast<ptrdiff_t>(stored) * pitch;
            for (uint32_t x = 0; x < source.width; ++x) {
                if (row[4 * x + 3] >= 128) out->set_ink(x, y);
            }
        }
        return true;
    }
    FT_Bitmap grey;
    FT_Bitmap_Init(&grey);
    const FT_Error failed = FT_Bitmap_Convert(library, &source, &grey, 1);
    if (failed != 0) {
        *error = "cannot convert a glyph bitmap: " + freetype_message(failed);
        FT_Bitmap_Done(library, &grey);
        return false;
    }
    // The converted bitmap has one byte per pixel, with levels from 0 to num_grays - 1: 256 levels
    // give a threshold of 128, the 2 levels of a mono bitmap give 1. The floor of 1 keeps level 0
    // from ever being ink.
    const unsigned threshold = std::max(1u, static_cast<unsigned>(grey.num_grays) / 2);
    for (uint32_t y = 0; y < grey.rows && y < out->height; ++y) {
        const unsigned char* row = grey.buffer + static_cast<ptrdiff_t>(y) * grey.pitch;
        for (uint32_t x = 0; x < grey.width && x < out->width; ++x) {
            if (row[x] >= threshold) out->set_ink(x, y);
        }
    }
    FT_Bitmap_Done(library, &grey);
    return true;
}

}  // namespace

std::string describe_character(uint32_t codepoint)
{
    char text[32];
    if (codepoint >= 0x21 && codepoint <= 0x7E) {
        std::snprintf(text, sizeof text, "U+%04X '%c'", codepoint, static_cast<char>(codepoint));
    } else {
        std::snprintf(text, sizeof text, "U+%04X", codepoint);
    }
    return text;
}

FontFace::FontFace() : handles_(new Handles) {}

FontFace::~FontFace()
{
    // The face goes first: FT_Done_FreeType also frees the library's faces, so the reverse order
    // would release the face twice.
    if (handles_->face != nullptr) FT_Done_Face(handles_->face);
    if (handles_->library != nullptr) FT_Done_FreeType(handles_->library);
    delete handles_;
}

bool FontFace::open(const std::string& path, unsigned pixel_size, std::string* error)
{
    // The old face is closed before anything can fail, so a failed open never leaves the previous
    // font in use. The library is kept for the next face.
    if (handles_->face != nullptr) {
        FT_Done_Face(handles_->face);
        handles_->face = nullptr;
    }
    pixel_size_ = 0;
    path_ = path;
    // FreeType says little about why a file cannot be read; the C library
    // says whether it is there at all.
    std::FILE* probe = std::fopen(path.c_str(), "rb");
    if (probe == nullptr) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    std::fclose(probe);
    if (handles_->library == nullptr) {
        const FT_Error failed = FT_Init_FreeType(&handles_->library);
        if (failed != 0) {
            handles_->library = nullptr;
            *error = "cannot start FreeType: " + freetype_message(failed);
            return false;
        }
    }
    const FT_Error failed = FT_New_Face(handles_->library, path.c_str(), 0, &handles_->face);
    if (failed != 0) {
        handles_->face = nullptr;
        *error = "'" + path + "' is not a font FreeType can read (" + freetype_message(failed) + ")";
        return false;
    }
    // Characters are asked for by Unicode code point; a font without a
    // Unicode map keeps the one it has (a bitmap font's own encoding).
    if (FT_Select_Charmap(handles_->face, FT_ENCODING_UNICODE) != 0 &&
        handles_->face->num_charmaps > 0) {
        FT_Set_Charmap(handles_->face, handles_->face->charmaps[0]);
    }
    // If the size is refused, open returns false but the face stays open, so fixed_sizes can still
    // be read and another size tried.
    if (pixel_size == 0) return true;
    return set_pixel_size(pixel_size, error);
}

bool FontFace::set_pixel_size(unsigned pixel_size, std::string* error)
{
    FT_Face face = handles_->face;
    if (face == nullptr) {
        *error = "no font is open";
        return false;
    }
    if (pixel_size == 0 || pixel_size > 1000) {
        *error = "pixel size " + std::to_string(pixel_size) + " is outside 1-1000";
        return false;
    }
    if (!scalable()) {
        for (FT_Int i = 0; i < face->num_fixed_sizes; ++i) {
            // Several strikes can share a size; the first one FreeType accepts is taken.
            // pixel_size_ changes only after a success.
            if (strike_size(face->available_sizes[i]) == pixel_size && FT_Select_Size(face, i) == 0) {
                pixel_size_ = pixel_size;
                return true;
            }
        }
        std::string sizes;
        for (const unsigned size : fixed_sizes()) sizes += (sizes.empty() ? "" : ", ") + std::to_string(size);
        *error = "'" + path_ + "' is a bitmap font without size " + std::to_string(pixel_size) +
                 " (its sizes: " + (sizes.empty() ? "none" : sizes) + ")";
        return false;
    }
    const FT_Error failed = FT_Set_Pixel_Sizes(face, 0, pixel_size);
    if (failed != 0) {
        *error = "cannot set pixel size " + std::to_string(pixel_size) + ": " + freetype_message(failed);
        return false;
    }
    pixel_size_ = pixel_size;
    return true;
}

bool FontFace::scalable() const
{
    return handles_->face != nullptr && FT_IS_SCALABLE(handles_->face);
}

std::vector<unsigned> FontFace::fixed_sizes() const
{
    std::vector<unsigned> sizes;
    FT_Face face = handles_->face;
    if (face == nullptr) return sizes;
    for (FT_Int i = 0; i < face->num_fixed_sizes; ++i) sizes.push_back(strike_size(face->available_sizes[i]));
    std::sort(sizes.begin(), sizes.end());
    // unique drops only equal neighbours, hence the sort before it.
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

std::string FontFace::name() const
{
    FT_Face face = handles_->face;
    if (face == nullptr) return "";
    // A face without a family name (a BDF font without FAMILY_NAME) has no
    // name worth a style after it.
    if (face->family_name == nullptr || face->family_name[0] == '\0') return "";
    std::string text = face->family_name;
    if (face->style_name != nullptr && face->style_name[0] != '\0') {
        text += ' ';
        text += face->style_name;
    }
    return text;
}

bool FontFace::has_glyph(uint32_t codepoint) const
{
    // Glyph index 0 is FreeType's answer for a character the font lacks.
    return handles_->face != nullptr && FT_Get_Char_Index(handles_->face, codepoint) != 0;
}

bool FontFace::render(uint32_t codepoint, Glyph* out, std::string* error)
{
    FT_Face face = handles_->face;
    if (face == nullptr || pixel_size_ == 0) {
        *error = "no font size is set";
        return false;
    }
    const FT_UInt index = FT_Get_Char_Index(face, codepoint);
    if (index == 0) {
        *error = "'" + path_ + "' has no glyph for " + describe_character(codepoint);
        return false;
    }
    // The glyph lands in the face's slot, which the next load overwrites, so copy_ink copies the
    // pixels out. FT_LOAD_COLOR admits the colour bitmaps that copy_ink reads by their alpha.
    FT_Error failed = FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_COLOR);
    if (failed == 0) failed = FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
    if (failed != 0) {
        *error = "cannot render " + describe_character(codepoint) + ": " + freetype_message(failed);
        return false;
    }
    const FT_GlyphSlot slot = face->glyph;
    // A damaged bitmap font can give a glyph a size but no rows to hold it.
    const FT_Bitmap& bitmap = slot->bitmap;
    // A blank character has no width or rows and passes. The pitch is compared without its sign,
    // which only tells the row order; a mono row of 20 pixels with a pitch of 2 is refused, as it
    // needs 3 bytes.
    if (bitmap.width != 0 && bitmap.rows != 0 &&
        (bitmap.buffer == nullptr || static_cast<uint64_t>(std::abs(bitmap.pitch)) < row_bytes(bitmap))) {
        *error = "cannot render " + describe_character(codepoint) + ": its bitmap has no rows";
        return false;
    }
    if (!copy_ink(slot->bitmap, &out->bitmap, handles_->library, error)) return false;
    // bitmap_left and bitmap_top are whole pixels already; the advance is in 26.6 units and needs
    // rounding.
    out->left = slot->bitmap_left;
    out->top = slot->bitmap_top;
    out->advance = pixels(slot->advance.x);
    return true;
}

int FontFace::ascender() const
{
    return handles_->face != nullptr && handles_->face->size != nullptr
               ? pixels(handles_->face->size->metrics.ascender)
               : 0;
}

int FontFace::descender() const
{
    // A descender of -200 becomes (-200 + 32) >> 6 = -3, the shift rounding down for negative
    // values.
    return handles_->face != nullptr && handles_->face->size != nullptr
               ? pixels(handles_->face->size->metrics.descender)
               : 0;
}
