/*
 * Renders a character set from a font, checks that it fits the 32 x 32 frame and writes it as
 * reference records into the shared ocr.font. One SetExtent, measured over the whole set, ties the
 * steps together: it decides whether a size fits, and place_glyph uses it to put every glyph on
 * the same baseline. When no size is asked for, a search renders the set at one size after another
 * until it finds the largest that fits. The records and the end mark must be in place before OCR0
 * checks the font, and the features and limits are derived after that.
 */
#include "tools/fontbuild/font_builder.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "ocr/ocr.h"
#include "tools/fonts/font_output.h"

namespace {

// The starting values are reversed so that the first ink pixel sets all four sides through min and
// max. With no ink x1 stays -1, which is what empty() tests, and the other sides then mean
// nothing.
struct InkBox {
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;  // bitmap pixels, both ends included
    bool empty() const { return x1 < 0; }
};

InkBox ink_box(const Bitmap& bitmap)
{
    InkBox box;
    for (uint32_t y = 0; y < bitmap.height; ++y) {
        for (uint32_t x = 0; x < bitmap.width; ++x) {
            if (!bitmap.ink(x, y)) continue;
            box.x0 = std::min(box.x0, static_cast<int>(x));
            box.x1 = std::max(box.x1, static_cast<int>(x));
            box.y0 = std::min(box.y0, static_cast<int>(y));
            box.y1 = std::max(box.y1, static_cast<int>(y));
        }
    }
    return box;
}

std::string size_list(const std::vector<unsigned>& sizes)
{
    std::string text;
    for (const unsigned size : sizes) text += (text.empty() ? "" : ", ") + std::to_string(size);
    return text.empty() ? "none" : text;
}

// Every character rendered at the face's present size.
bool render_set(FontFace& face, const std::vector<uint32_t>& characters, std::vector<Glyph>* glyphs,
                std::string* error)
{
    // The glyphs keep the order of the characters, and later code relies on one index serving both
    // lists.
    glyphs->assign(characters.size(), Glyph{});
    for (size_t i = 0; i < characters.size(); ++i) {
        if (!face.render(characters[i], &(*glyphs)[i], error)) return false;
    }
    return true;
}

// The return value tells whether the set could be rendered at all, and a set that is merely too
// large returns true with *fits false. The face is left at the size tried.
bool fits_at(FontFace& face, unsigned size, const std::vector<uint32_t>& characters, std::string* error,
             bool* fits)
{
    std::vector<Glyph> glyphs;
    if (!face.set_pixel_size(size, error) || !render_set(face, characters, &glyphs, error)) return false;
    *fits = measure_set(glyphs, characters).fits();
    return true;
}

// The largest size at which the set fits: for an outline font searched
// from 32 pixels up or down, for a bitmap font among its own sizes. 0 when
// none fits.
bool largest_fitting_size(FontFace& face, const std::vector<uint32_t>& characters, unsigned* size,
                          std::string* error)
{
    *size = 0;
    bool fits = false;
    if (!face.scalable()) {
        std::vector<unsigned> sizes = face.fixed_sizes();
        // The list is walked from its last entry, so the first fit is the largest as long as the
        // sizes ascend.
        for (auto it = sizes.rbegin(); it != sizes.rend(); ++it) {
            if (!fits_at(face, *it, characters, error, &fits)) return false;
            if (fits) {
                *size = *it;
                return true;
            }
        }
        return true;
    }
    constexpr unsigned kStart = 32;
    constexpr unsigned kLargest = 255;
    if (!fits_at(face, kStart, characters, error, &fits)) return false;
    unsigned candidate = kStart;
    if (fits) {
        // Climbs one pixel at a time and stops at the first size that does not fit, so candidate
        // is the last one known to fit. If 33 and 34 fit and 35 does not, the result is 34.
        while (candidate < kLargest) {
            if (!fits_at(face, candidate + 1, characters, error, &fits)) return false;
            if (!fits) break;
            ++candidate;
        }
        *size = candidate;
        return true;
    }
    // Size 32 did not fit, so this goes down from 31, and the first fit is the largest. If even
    // size 1 fails, *size stays 0 and the result is still true: the search itself met no error.
    while (candidate > 1) {
        --candidate;
        if (!fits_at(face, candidate, characters, error, &fits)) return false;
        if (fits) {
            *size = candidate;
            return true;
        }
    }
    return true;
}

std::string pixel_text(int n)
{
    return std::to_string(n) + (n == 1 ? " pixel" : " pixels");
}

void write_header(const std::string& title)
{
    std::memset(ocr.font.header, 0, kHeaderBytes);
    // Byte 0 stays 0, as a new font's; the title follows, printable ASCII
    // only and zero-terminated within the header.
    size_t at = 1;
    for (const char c : title) {
        // Stopping one byte short leaves the zero from the memset as the terminator. The title is
        // handled byte by byte, so a character of two UTF-8 bytes becomes two question marks.
        if (at >= kHeaderBytes - 1) break;
        ocr.font.header[at++] = (c >= 32 && c < 127) ? static_cast<uint8_t>(c) : '?';
    }
}

}  // namespace

SetExtent measure_set(const std::vector<Glyph>& glyphs, const std::vector<uint32_t>& characters)
{
    SetExtent extent;
    int highest = INT_MIN;
    int lowest = INT_MAX;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const InkBox box = ink_box(glyphs[i].bitmap);
        if (box.empty()) continue;
        const int width = box.x1 - box.x0 + 1;
        if (width > extent.widest) {
            extent.widest = width;
            extent.widest_character = i < characters.size() ? characters[i] : 0;
        }
        // Heights above the baseline of the top and bottom ink rows.
        highest = std::max(highest, glyphs[i].top - box.y0);
        lowest = std::min(lowest, glyphs[i].top - box.y1);
    }
    if (highest != INT_MIN) {
        extent.height = highest - lowest + 1;
        extent.above = highest;
    }
    return extent;
}

Frame place_glyph(const Glyph& glyph, const SetExtent& set)
{
    Frame frame{};
    const InkBox box = ink_box(glyph.bitmap);
    if (box.empty()) return frame;
    const int width = box.x1 - box.x0 + 1;
    // The offset takes out the blank columns at the bitmap's left before centring. For ink 19 wide
    // starting at column 2, (32 - 19) / 2 is 6 and the offset 4, so the ink fills frame columns 6
    // to 24 with 7 spare on the right.
    const int first_column = (kFrame - width) / 2 - box.x0;
    // Frame row of the set's highest ink, then each bitmap row by its
    // height above the baseline.
    const int top_row = (kFrame - set.height) / 2;
    for (int y = box.y0; y <= box.y1; ++y) {
        // With a set 20 tall and 15 above the baseline, top_row is 6. Ink at height 15 lands in
        // row 6 and ink at height -4 in row 6 + 15 + 4 = 25, the last of the 20 rows.
        const int row = top_row + set.above - (glyph.top - y);
        if (row < 0 || row >= kFrame) continue;
        for (int x = box.x0; x <= box.x1; ++x) {
            const int column = first_column + x;
            // This also guards the shift below, which is undefined for a negative count or one of
            // 32 and more.
            if (column < 0 || column >= kFrame) continue;
            if (glyph.bitmap.ink(static_cast<uint32_t>(x), static_cast<uint32_t>(y))) {
                frame[row] |= uint32_t{1} << column;
            }
        }
    }
    return frame;
}

bool build_font(const BuildRequest& request, BuildResult* result, std::string* error)
{
    const std::vector<CharacterEntry>& entries = request.characters;
    if (entries.empty()) {
        *error = "empty character set";
        return false;
    }
    if (entries.size() > static_cast<size_t>(kMostReferences)) {
        *error = "the character set has " + std::to_string(entries.size()) +
                 " codes; a font file holds at most 113 references";
        return false;
    }
    // Entry i, character i and later glyph i belong together. The entry's code goes into the
    // record, while the character drawn for it may be another one.
    std::vector<uint32_t> characters;
    for (const CharacterEntry& entry : entries) {
        characters.push_back(drawn_character(entry.code, entry.display_char));
    }

    FontFace face;
    if (!face.open(request.font_path, 0, error)) return false;
    for (size_t i = 0; i < characters.size(); ++i) {
        if (!face.has_glyph(characters[i])) {
            *error = "'" + request.font_path + "' has no glyph for " + describe_character(characters[i]) +
                     " (code " + std::to_string(entries[i].code) + ")";
            return false;
        }
    }

    unsigned size = request.pixel_size;
    if (size == 0) {
        if (!largest_fitting_size(face, characters, &size, error)) return false;
        if (size == 0) {
            *error = "no size of '" + request.font_path + "' fits the set into the 32 x 32 frame" +
                     (face.scalable() ? std::string() : " (its sizes: " + size_list(face.fixed_sizes()) + ")");
            return false;
        }
    }
    std::vector<Glyph> glyphs;
    // The size must be set again after a search, which may leave the face at the size that failed,
    // one above the chosen one.
    if (!face.set_pixel_size(size, error) || !render_set(face, characters, &glyphs, error)) return false;
    const SetExtent extent = measure_set(glyphs, characters);
    if (!extent.fits()) {
        std::string why;
        if (extent.widest > kFrame) {
            why = describe_character(extent.widest_character) + " is " + pixel_text(extent.widest) + " wide";
        }
        if (extent.height > kFrame) {
            why += (why.empty() ? "the set is " : " and the set is ") + pixel_text(extent.height) + " tall";
        }
        *error = "at size " + std::to_string(size) + " the set does not fit the 32 x 32 frame: " + why;
        unsigned largest = 0;
        std::string ignored;
        // This search only adds a hint. Its own error goes into a separate string so that it
        // cannot replace the message already made.
        if (largest_fitting_size(face, characters, &largest, &ignored) && largest != 0) {
            *error += "; size " + std::to_string(largest) + " fits";
        }
        return false;
    }
    for (size_t i = 0; i < glyphs.size(); ++i) {
        if (ink_box(glyphs[i].bitmap).empty()) {
            *error = describe_character(characters[i]) + " (code " + std::to_string(entries[i].code) +
                     ") has no ink at size " + std::to_string(size);
            return false;
        }
    }

    // The font is complete in every record field the builder sets; the
    // engine derives the rest.
    std::memset(&ocr.font, 0, kFontBufferBytes);
    std::string named = face.name();
    // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole path serves as the
    // name.
    if (named.empty()) named = request.font_path.substr(request.font_path.rfind('/') + 1);
    write_header(request.title.empty() ? named + ", " + std::to_string(size) + " px" : request.title);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        ReferenceRecord& record = ocr.font.slots[i];
        record.code = entries[i].code;
        record.display_char = entries[i].display_char;
        const Frame frame = place_glyph(glyphs[i], extent);
        std::memcpy(record.bitmap, frame.data(), sizeof record.bitmap);
    }
    // The end mark goes into the slot after the last record while a whole slot is left. A set that
    // fills all of them has its mark in the first byte of last_slot.
    if (glyphs.size() < static_cast<size_t>(kWholeSlots)) {
        ocr.font.slots[glyphs.size()].mark = kEndMark;
    } else {
        ocr.font.last_slot[0] = kEndMark;
    }
    if (!OCR0()) {
        *error = "the engine refused the built font";
        return false;
    }
    ocr_derive_features(kAllReferences);
    ocr_derive_limits(kAllReferences);

    result->pixel_size = size;
    result->references = static_cast<int>(glyphs.size());
    result->extent = extent;
    return true;
}
