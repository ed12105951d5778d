// Grey input through the program: JPEG read like any page, and the
// threshold chosen by the page itself (otsu, sauvola) where a fixed one
// loses light ink or uneven light.
#include <algorithm>

#include "program_run.h"
#include "tests/tools/imageio/jpeg_fixture.h"
#include "tests/tools/imageio/page_text.h"
#include "tools/imageio/pnm.h"

namespace {

class GreyInputTest : public ConvertProgramTest {
protected:
    Bitmap read_pbm_file(const std::string& name)
    {
        FILE* in = std::fopen(path(name).c_str(), "rb");
        Bitmap page;
        std::string error;
        EXPECT_NE(in, nullptr) << name;
        if (in == nullptr) return page;
        EXPECT_TRUE(read_pnm(in, &page, 128, &error)) << error;
        std::fclose(in);
        return page;
    }

    // A PGM of `grey` (one byte a pixel, rows top first).
    void write_pgm(const std::string& name, uint32_t width, uint32_t height, const std::vector<uint8_t>& grey)
    {
        spill(path(name), "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n" +
                              std::string(grey.begin(), grey.end()));
    }
};

// Blocks of ink in whole 8 x 8 cells, as JPEG keeps them almost exactly.
Bitmap block_ink(uint32_t width, uint32_t height)
{
    Bitmap ink(width, height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            if ((x / 16 + y / 24) % 3 == 0 && x >= 16 && y >= 16 && x < width - 16 && y < height - 16) ink.set_ink(x, y);
    return ink;
}

uint64_t differing(const Bitmap& a, const Bitmap& b)
{
    uint64_t n = 0;
    for (size_t i = 0; i < a.bits.size(); ++i) n += static_cast<uint64_t>(__builtin_popcount(a.bits[i] ^ b.bits[i]));
    return n;
}

TEST_F(GreyInputTest, JpegGreyAndColourToPbm)
{
    const uint32_t width = 160, height = 96;
    const Bitmap ink = block_ink(width, height);
    std::vector<uint8_t> grey(size_t{width} * height), rgb;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            grey[size_t{y} * width + x] = ink.ink(x, y) ? 40 : 230;
            // Dark blue ink on cream paper.
            const uint8_t pixel[3] = {uint8_t(ink.ink(x, y) ? 20 : 250), uint8_t(ink.ink(x, y) ? 30 : 240),
                                      uint8_t(ink.ink(x, y) ? 120 : 215)};
            rgb.insert(rgb.end(), pixel, pixel + 3);
        }
    spill(path("grey.jpg"), jpeg_of(width, height, grey));
    spill(path("colour.jpeg"), jpeg_of(width, height, rgb, {JCS_RGB, JCS_YCbCr, 90}));
    for (const char* name : {"grey.jpg", "colour.jpeg"}) {
        SCOPED_TRACE(name);
        const ProgramResult r = run(std::string(name) + " page.pbm");
        ASSERT_EQ(r.status, 0) << r.error_text;
        const Bitmap page = read_pbm_file("page.pbm");
        ASSERT_EQ(page.width, width);
        ASSERT_EQ(page.height, height);
        EXPECT_EQ(differing(page, ink), 0u);
        ASSERT_EQ(run(std::string("--threshold otsu ") + name + " otsu.pbm").status, 0);
        EXPECT_EQ(differing(read_pbm_file("otsu.pbm"), ink), 0u);
    }
    // Cut short, it is refused like any damaged page, and nothing is written.
    const std::string whole = slurp(path("grey.jpg"));
    spill(path("cut.jpg"), whole.substr(0, whole.size() / 2));
    const ProgramResult r = run("cut.jpg cut.pbm");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.error_text, "imageconvert: cut.jpg: Premature end of JPEG file\n");
    EXPECT_FALSE(std::filesystem::exists(path("cut.pbm")));
}

// Light ink (grey 200 on white): lost at the default 128, read whole by
// otsu and sauvola.
TEST_F(GreyInputTest, LightInkNeedsAThresholdFromThePage)
{
    const uint32_t width = 200, height = 120;
    const Bitmap ink = block_ink(width, height);
    std::vector<uint8_t> grey(size_t{width} * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) grey[size_t{y} * width + x] = ink.ink(x, y) ? 200 : 255;
    write_pgm("light.pgm", width, height, grey);
    ASSERT_EQ(run("light.pgm fixed.pbm").status, 0);
    EXPECT_EQ(read_pbm_file("fixed.pbm").bits, Bitmap(width, height).bits);
    ASSERT_EQ(run("--threshold otsu light.pgm otsu.pbm").status, 0);
    EXPECT_EQ(read_pbm_file("otsu.pbm").bits, ink.bits);
    ASSERT_EQ(run("--threshold SAUVOLA light.pgm sauvola.pbm").status, 0);
    EXPECT_LT(differing(read_pbm_file("sauvola.pbm"), ink), width * height / 100);
}

// Paper from 250 at the left to 90 at the right, ink 80 below it: no one
// threshold reads it, sauvola does.
TEST_F(GreyInputTest, UnevenLightNeedsSauvola)
{
    const uint32_t width = 400, height = 160;
    Bitmap ink(width, height);
    for (uint32_t y = 20; y < height - 20; ++y)
        for (uint32_t x = 20; x < width - 20; ++x)
            if (x % 12 < 3 || y % 40 < 3) ink.set_ink(x, y);
    std::vector<uint8_t> grey(size_t{width} * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t paper = 250 - 160 * x / (width - 1);
            grey[size_t{y} * width + x] = static_cast<uint8_t>(ink.ink(x, y) ? paper - 80 : paper);
        }
    write_pgm("shaded.pgm", width, height, grey);
    ASSERT_EQ(run("--threshold otsu shaded.pgm otsu.pbm").status, 0);
    EXPECT_GT(differing(read_pbm_file("otsu.pbm"), ink), width * height / 10);
    ASSERT_EQ(run("--threshold sauvola shaded.pgm sauvola.pbm").status, 0);
    EXPECT_LT(differing(read_pbm_file("sauvola.pbm"), ink), width * height / 500);
}

// A bi-level page has no grey to weigh: every binarisation leaves it as
// it is.
TEST_F(GreyInputTest, BiLevelInputIsLeftAlone)
{
    const Bitmap page = noisy_page(90, 33, 6);
    FILE* out = std::fopen(path("page.pbm").c_str(), "wb");
    std::string error;
    ASSERT_TRUE(write_pbm(page, out, &error));
    std::fclose(out);
    for (const char* how : {"otsu", "sauvola", "7"}) {
        ASSERT_EQ(run(std::string("--threshold ") + how + " page.pbm back.pbm").status, 0) << how;
        EXPECT_EQ(slurp(path("back.pbm")), slurp(path("page.pbm"))) << how;
    }
}

}  // namespace
