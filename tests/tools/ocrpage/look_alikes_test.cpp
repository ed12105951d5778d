// Look-alikes of a font: references of one size that the measurement takes
// for one another, decided by the frame's own pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>

#include "ocr/ocr.h"
#include "tests/support/paths.h"
#include "tests/tools/ocrpage/prepared_font.h"
#include "tests/tools/ocrpage/text_pages.h"
#include "tools/fontbuild/font_builder.h"
#include "tools/fonts/character_set.h"
#include "tools/fonts/font_face.h"
#include "tools/ocrpage/look_alikes.h"
#include "tools/ocrpage/page_reading.h"
#include "tools/ocrpage/recognize_frame.h"
#include "tools/ocrpage/reading_font.h"
#include "tools/ocrpage/text_output.h"
#include "tools/textpage/text_render.h"

namespace {

const char* const kDejaVuMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const char* const kNimbusMono = "/usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Regular.otf";
const char* const kNimbusMonoBold = "/usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Bold.otf";

void prepare(const char* font, FontGeometry* geometry)
{
    ocr = OcrEngine{};
    std::string error;
    ASSERT_TRUE(prepare_reading_font(source_path(font), {}, geometry, &error)) << error;
}

std::string codes_of(LookAlikeTable* table, uint8_t code)
{
    const uint16_t* others = nullptr;
    const uint8_t n = look_alikes_of(table, ocr_find_reference(code), &others);
    std::string out;
    for (uint8_t i = 0; i < n; ++i) out += static_cast<char>(ocr_record(others[i]).code);
    return out;
}

}  // namespace

TEST(OcrpageLookAlikes, FoundAmongReferencesOfOneSize)
{
    FontGeometry geometry;
    prepare("samples/dejavu-sans-mono.fnt", &geometry);
    static LookAlikeTable table;
    forget_look_alikes(&table);
    EXPECT_NE(codes_of(&table, '8').find('B'), std::string::npos);
    EXPECT_NE(codes_of(&table, '8').find('0'), std::string::npos);
    EXPECT_NE(codes_of(&table, 'B').find('8'), std::string::npos);
    EXPECT_EQ(codes_of(&table, 'A'), "");
    // OCR-B's "0" and "O" differ in height: twins, which proportions decide.
    prepare("samples/ocr-b.fnt", &geometry);
    forget_look_alikes(&table);
    EXPECT_EQ(codes_of(&table, '0').find('O'), std::string::npos);
}

// Small print upsampled to the frame loses what tells near shapes apart:
// DejaVu Sans Mono's "N" and "M" (pair total 22) are look-alikes too. Round
// shapes have more than a slot holds, and the nearest are the ones kept.
TEST(OcrpageLookAlikes, TheNearestAreKept)
{
    FontGeometry geometry;
    prepare("samples/dejavu-sans-mono.fnt", &geometry);
    static LookAlikeTable table;
    forget_look_alikes(&table);
    EXPECT_NE(codes_of(&table, 'N').find('M'), std::string::npos);
    for (uint16_t slot = 0; slot < ocr.record_count; ++slot) {
        if (ocr_find_reference(ocr_record(slot).code) != slot) continue;
        const uint16_t* others = nullptr;
        const uint8_t n = look_alikes_of(&table, slot, &others);
        int previous = 0;
        for (uint8_t i = 0; i < n; ++i) {
            ocr_load_sample(reinterpret_cast<const uint8_t*>(ocr_record(others[i]).bitmap), 0, 32, kFrameSide, 4);
            ocr.best.match_error = 0xFF;
            const int total = pair_total(slot);
            EXPECT_LE(total, kLookAlikeTotal);
            EXPECT_GE(total, previous) << ocr_record(slot).code;
            previous = total;
        }
    }
}

TEST(OcrpageLookAlikes, TheFramesPixelsDecide)
{
    FontGeometry geometry;
    prepare("samples/dejavu-sans-mono.fnt", &geometry);
    static LookAlikeTable table;
    forget_look_alikes(&table);
    const uint16_t eight = ocr_find_reference('8'), bee = ocr_find_reference('B'), zero = ocr_find_reference('0');
    // Each reference's own pixels, whichever of them the search took.
    EXPECT_EQ(look_alike_by_pixels(&table, eight, frame_of('B')), bee);
    EXPECT_EQ(look_alike_by_pixels(&table, bee, frame_of('8')), eight);
    EXPECT_EQ(look_alike_by_pixels(&table, eight, frame_of('0')), zero);
    EXPECT_EQ(look_alike_by_pixels(&table, eight, frame_of('8')), eight);
    // Shifted by a pixel it is still itself; a frame nearly as far from
    // both keeps the search's choice.
    SampleFrame moved = frame_of('B');
    for (uint32_t& row : moved.rows) row <<= 1;
    EXPECT_EQ(look_alike_by_pixels(&table, eight, moved), bee);
    SampleFrame both = frame_of('8');
    const SampleFrame b = frame_of('B');
    for (int y = 0; y < kFrameSide; ++y) both.rows[y] |= b.rows[y];
    const uint16_t kept = look_alike_by_pixels(&table, eight, both);
    EXPECT_TRUE(kept == eight || kept == bee);
    EXPECT_EQ(look_alike_by_pixels(&table, ocr_find_reference('A'), frame_of('B')), ocr_find_reference('A'));
}

TEST(OcrpageLookAlikes, DejaVuMonoDigitsAndCapitalsRead)
{
    if (access(kDejaVuMono, R_OK) != 0) GTEST_SKIP();
    const std::u32string text =
        U"INVOICE 2023-0808 B0X 80 OBOE\n"
        U"VAT SE556677889901 DATE 2023-02-10\n"
        U"8B0 B80 0B8 808 B0B 080 D0DO\n";
    const std::string expected = ascii_of(text);
    static PageReading reading;
    // 9 and 10 points at 200 dpi, 10 points at 300 dpi.
    for (unsigned size : {25u, 28u, 42u}) {
        FontFace face;
        std::string error;
        Bitmap page;
        ASSERT_TRUE(face.open(kDejaVuMono, size, &error)) << error;
        ASSERT_TRUE(render_text_page(face, text, TextPageLayout{}, &page, &error)) << error;
        FontGeometry geometry;
        prepare("samples/dejavu-sans-mono.fnt", &geometry);
        read_page(page, geometry, ReadOptions{40}, &reading);
        EXPECT_EQ(reading_text(reading, "?"), expected) << size;
    }
}

// Nimbus Mono's "l" and "1", built into a font at 32 pixels as fontbuild
// builds it, are one drawing: the word they stand in decides. In the bold
// cut the frame's pixels of a printed "l" come nearer the "1" than its own
// reference, but a word of letters keeps it a letter.
TEST(OcrpageLookAlikes, LettersAndDigitsDrawnAlikeGoByTheirWord)
{
    const std::u32string text =
        U"call 1911 will fill 2011 lilt\n"
        U"bill 101 all 11 ball 1.5 hello\n"
        U"balance slow 1999 salt\n";
    const std::string expected = ascii_of(text);
    for (const char* path : {kNimbusMono, kNimbusMonoBold}) {
        SCOPED_TRACE(path);
        if (access(path, R_OK) != 0) continue;
        ocr = OcrEngine{};
        std::string error;
        BuildRequest request;
        request.font_path = path;
        ASSERT_TRUE(parse_character_set(kPrintableAscii, &request.characters, &error)) << error;
        BuildResult built;
        ASSERT_TRUE(build_font(request, &built, &error)) << error;
        FontGeometry geometry;
        ASSERT_TRUE(prepare_loaded_font({}, &geometry, &error)) << error;
        static LookAlikeTable table;
        forget_look_alikes(&table);
        const uint16_t ell = ocr_find_reference('l'), one = ocr_find_reference('1');
        ASSERT_EQ(same_drawing_of(&table, ell), one);
        EXPECT_EQ(same_drawing_of(&table, one), ell);
        EXPECT_EQ(same_drawing_of(&table, ocr_find_reference('A')), kNoRecord);

        static PageReading reading;
        // 12 points at 200 dpi, 10 points at 300 dpi.
        for (unsigned size : {33u, 42u}) {
            FontFace face;
            Bitmap page;
            ASSERT_TRUE(face.open(path, size, &error)) << error;
            ASSERT_TRUE(render_text_page(face, text, TextPageLayout{}, &page, &error)) << error;
            read_page(page, geometry, ReadOptions{40}, &reading);
            EXPECT_EQ(reading_text(reading, "?"), expected) << size;
        }
    }
}
