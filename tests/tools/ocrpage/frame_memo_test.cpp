// The memo of frames read: a frame shown again reads as the search reads
// it, whatever other frames took places in between, and a memo forgotten
// reads with the font now in the engine.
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

// The font's references framed, moved a pixel or two and spotted: some
// read at once, some after other positions or not at all, many more frames
// than the memo has places.
std::vector<SampleFrame> frames_of_font(std::mt19937* random)
{
    std::vector<SampleFrame> frames;
    for (uint16_t slot = 0; slot < ocr.record_count; ++slot)
        for (int variant = 0; variant < 8; ++variant) {
            SampleFrame f;
            const int dy = variant % 4 == 1 ? 1 : variant % 4 == 2 ? -2 : 0;
            for (int y = 0; y < kFrameSide; ++y) {
                const int from = y - dy;
                f.rows[y] = from >= 0 && from < kFrameSide ? ocr_record(slot).bitmap[from] : 0;
                if (variant >= 3) f.rows[y] ^= (*random)() & (*random)() & (*random)();
            }
            f.clipped = variant % 4 == 2;
            frames.push_back(f);
        }
    return frames;
}

TEST(OcrpageFrameMemo, ReadsAsTheSearch)
{
    ocr = OcrEngine{};
    FontGeometry geometry;
    std::string error;
    ASSERT_TRUE(prepare_reading_font(source_path("samples/ocr-b.fnt"), {}, &geometry, &error)) << error;
    std::mt19937 random(5);
    const std::vector<SampleFrame> frames = frames_of_font(&random);
    ASSERT_GT(frames.size(), 2 * FrameMemo::kPlaces);
    static FrameMemo memo;
    forget_frames(&memo);
    for (int round = 0; round < 3; ++round)
        for (size_t k = 0; k < frames.size(); ++k) {
            // Twice over in the first rounds, then scattered.
            const size_t i = round < 2 ? k : random() % frames.size();
            const int reject_above = i % 3 == 0 ? 10 : 40;
            expect_same(read_frame_kept(&memo, frames[i], reject_above), read_frame(frames[i], reject_above), i);
        }
}

TEST(OcrpageFrameMemo, ForgottenReadsWithTheNewFont)
{
    ocr = OcrEngine{};
    FontGeometry geometry;
    std::string error;
    ASSERT_TRUE(prepare_reading_font(source_path("samples/ocr-b.fnt"), {}, &geometry, &error)) << error;
    std::mt19937 random(6);
    const std::vector<SampleFrame> frames = frames_of_font(&random);
    static FrameMemo memo;
    forget_frames(&memo);
    for (const SampleFrame& f : frames) read_frame_kept(&memo, f, 40);
    ASSERT_TRUE(prepare_reading_font(source_path("samples/ocr-a.fnt"), {}, &geometry, &error)) << error;
    forget_frames(&memo);
    for (size_t i = 0; i < frames.size(); ++i)
        expect_same(read_frame_kept(&memo, frames[i], 40), read_frame(frames[i], 40), i);
}

}  // namespace
