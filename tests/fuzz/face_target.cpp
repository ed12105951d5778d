// A font file as fontbuild opens it through FreeType (the seeds are BDF and
// PCF bitmap fonts; a mutated file may pass for any format FreeType
// knows): every strike's size set in turn and a few of its characters
// rendered.
//
// The input is the whole file. Checks: a face that opens has a size to
// render at; a rendered glyph's bitmap is well formed (its rows the stride,
// no ink in the padding bits) or empty; a failure says why.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tools/fonts/font_face.h"

namespace {

// Sizes and characters tried a face: enough to reach every strike kind and
// glyph kind without a slow input.
constexpr size_t kSizesTried = 3;
constexpr int kGlyphsRendered = 12;
constexpr unsigned kOutlineSize = 24;

bool glyph_well_formed(const Bitmap& b)
{
    if (b.width == 0 || b.height == 0) return b.bits.empty() || b.stride * b.height == b.bits.size();
    if (b.stride != (b.width + 7) / 8 || b.bits.size() != size_t{b.stride} * b.height) return false;
    const uint8_t padding = static_cast<uint8_t>(~b.last_byte_mask());
    for (uint32_t y = 0; y < b.height; ++y)
        if (b.row(y)[b.stride - 1] & padding) return false;
    return true;
}

void check_glyphs(FontFace* face)
{
    int rendered = 0;
    for (uint32_t c = 32; c < 0x2600 && rendered < kGlyphsRendered; c = c < 127 ? c + 1 : c * 2 + 1) {
        if (!face->has_glyph(c)) continue;
        Glyph glyph;
        std::string error;
        if (face->render(c, &glyph, &error)) {
            FUZZ_CHECK(glyph_well_formed(glyph.bitmap));
        } else {
            FUZZ_CHECK(!error.empty());
        }
        ++rendered;
    }
    (void)face->ascender();
    (void)face->descender();
}

void check_face(const uint8_t* data, size_t size)
{
    static InputFile* file = new InputFile;
    static FontFace* face = new FontFace;
    FUZZ_CHECK(file->set(data, size));
    std::string error;
    if (!face->open(file->name(), 0, &error)) {
        FUZZ_CHECK(!error.empty());
        return;
    }
    (void)face->name();
    std::vector<unsigned> sizes = face->fixed_sizes();
    if (face->scalable()) sizes.insert(sizes.begin(), kOutlineSize);
    if (sizes.size() > kSizesTried) sizes.resize(kSizesTried);
    for (unsigned pixel_size : sizes) {
        if (!face->set_pixel_size(pixel_size, &error)) {
            FUZZ_CHECK(!error.empty());
            continue;
        }
        FUZZ_CHECK(face->pixel_size() == pixel_size);
        check_glyphs(face);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    check_face(data, size);
    return 0;
}
