// The memo of characters framed and read: ink shown again frames and reads
// as the framing and the search make it, whatever other ink took places in
// between, and a memo forgotten reads with the font now in the engine.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ocr/ocr.h"
#include "tests/support/paths.h"
#include "tools/ocrpage/frame_memo.h"
#include "tools/ocrpage/reading_font.h"
#include "tools/ocrpage/recognize_frame.h"

namespace {

void expect_same(const CharReading& got, const CharReading& want, size_t i)
{
    EXPECT_EQ(got.record, want.record) << i;
    EXPECT_EQ(got.nearest, want.nearest) << i;
    EXPECT_EQ(got.code, want.code) << i;
    EXPECT_EQ(got.character, want.character) << i;
    EXPECT_EQ(got.error, want.error) << i;
    EXPECT_EQ(got.total, want.total) << i;
    EXPECT_EQ(got.how, want.how) << i;
    EXPECT_EQ(got.position, want.position) << i;
    EXPECT_EQ(got.clipped, want.clipped) << i;
}

struct Shown {
    Bitmap ink;
    int32_t below;
    double scale;
};

// The font's references as page ink, some spotted, at the font's size and
// larger and smaller, on the baseline and off it, and a few too large to
// keep: many more than the memo has places, read at once, after other
// positions or not at all.
std::vector<Shown> inks_of_font(std::mt19937* random)
{
    std::vector<Shown> shown;
    for (uint16_t slot = 0; slot < ocr.record_count; ++slot)
        for (int variant = 0; variant < 6; ++variant) {
            const uint32_t k = variant % 3 == 2 ? 2 : 1;
            Bitmap ink(32 * k, 32 * k);
            for (uint32_t y = 0; y < ink.height; ++y)
                for (uint32_t x = 0; x < ink.width; ++x)
                    if ((ocr_record(slot).bitmap[y / k] >> (x / k) & 1) || (variant >= 3 && (*random)() % 40 == 0))
                        ink.set_ink(x, y);
            const double scales[] = {1, 0.77, 0.5};
            shown.push_back({ink, variant % 2 == 0 ? 0 : -3, scales[variant % 3]});
        }
    return shown;
}

CharReading read_plainly(const Shown& s, int reject_above)
{
    return read_frame(frame_at_scale(s.ink, s.below, s.scale, 24), reject_above);
}

void expect_same_frame(const SampleFrame& got, const Shown& s, size_t i)
{
    const SampleFrame want = frame_at_scale(s.ink, s.below, s.scale, 24);
    EXPECT_EQ(got.clipped, want.clipped) << i;
    for (int y = 0; y < kFrameSide; ++y) EXPECT_EQ(got.rows[y], want.rows[y]) << i << " row " << y;
}

TEST(OcrpageFrameMemo, ReadsAsTheSearch)
{
    ocr = OcrEngine{};
    FontGeometry geometry;
    std::string error;
    ASSERT_TRUE(prepare_reading_font(source_path("samples/ocr-b.fnt"), {}, &geometry, &error)) << error;
    std::mt19937 random(5);
    const std::vector<Shown> shown = inks_of_font(&random);
    ASSERT_GT(shown.size(), FrameMemo::kPlaces);  // every room taken, places shared
    static FrameMemo memo;
    forget_frames(&memo);
    for (int round = 0; round < 3; ++round)
        for (size_t k = 0; k < shown.size(); ++k) {
            // Twice over in the first rounds, then scattered.
            const size_t i = round < 2 ? k : random() % shown.size();
            const int reject_above = i % 3 == 0 ? 10 : 40;
            const Shown& s = shown[i];
            // Framed alone too, before or after it is read.
            if (k % 2 == 0) expect_same_frame(frame_kept(&memo, s.ink, s.below, s.scale, 24), s, i);
            expect_same(read_character_kept(&memo, s.ink, s.below, s.scale, 24, reject_above),
                        read_plainly(s, reject_above), i);
            if (k % 3 == 0) expect_same_frame(frame_kept(&memo, s.ink, s.below, s.scale, 24), s, i);
        }
}

TEST(OcrpageFrameMemo, ForgottenReadsWithTheNewFont)
{
    ocr = OcrEngine{};
    FontGeometry geometry;
    std::string error;
    ASSERT_TRUE(prepare_reading_font(source_path("samples/ocr-b.fnt"), {}, &geometry, &error)) << error;
    std::mt19937 random(6);
    const std::vector<Shown> shown = inks_of_font(&random);
    static FrameMemo memo;
    forget_frames(&memo);
    for (const Shown& s : shown) read_character_kept(&memo, s.ink, s.below, s.scale, 24, 40);
    ASSERT_TRUE(prepare_reading_font(source_path("samples/ocr-a.fnt"), {}, &geometry, &error)) << error;
    forget_frames(&memo);
    for (size_t i = 0; i < shown.size(); ++i) {
        const Shown& s = shown[i];
        expect_same(read_character_kept(&memo, s.ink, s.below, s.scale, 24, 40), read_plainly(s, 40), i);
    }
}

}  // namespace
