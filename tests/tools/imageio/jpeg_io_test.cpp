// JPEG in: the grey of every colour kind within JPEG's own error of the
// picture it was made from, and truncated, damaged or over-claiming files
// refused with a message before the claim is believed.
#include "tools/imageio/jpeg_io.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "jpeg_fixture.h"
#include "page_text.h"
#include "peak_memory.h"
#include "tools/imageio/page_image.h"
#include "tools/imageio/page_limits.h"
#include "tools/imageio/page_reader.h"

namespace {

constexpr uint32_t kWidth = 203, kHeight = 117;  // neither a whole number of blocks

bool read_grey(const std::string& bytes, PageImage* page, std::string* error)
{
    MemoryIn in(bytes);
    return read_jpeg_image(in.file, page, error);
}

// How far the grey read lies from the grey wanted: the mean and the worst.
struct GreyError {
    double mean = 0;
    int worst = 0;
};

GreyError compare(const Greymap& got, const std::vector<uint8_t>& want)
{
    GreyError e;
    for (size_t i = 0; i < want.size(); ++i) {
        const int d = std::abs(int{got.grey[i]} - int{want[i]});
        e.mean += d;
        e.worst = std::max(e.worst, d);
    }
    e.mean /= static_cast<double>(want.size());
    return e;
}

std::vector<uint8_t> grey_of_rgb(const std::vector<uint8_t>& r, const std::vector<uint8_t>& g,
                                 const std::vector<uint8_t>& b)
{
    std::vector<uint8_t> grey(r.size());
    for (size_t i = 0; i < r.size(); ++i) grey[i] = static_cast<uint8_t>(luminance(r[i], g[i], b[i]));
    return grey;
}

TEST(JpegIo, GreyOfEveryColourKindLiesWithinJpegsError)
{
    const auto c = smooth_channel(kWidth, kHeight, 0.0), m = smooth_channel(kWidth, kHeight, 1.0),
               y = smooth_channel(kWidth, kHeight, 2.0), k = smooth_channel(kWidth, kHeight, 3.0);
    // CMYK as paper shows it: inks over white, K over all; Adobe's files
    // hold 255 - ink, which is what the channels are taken for here.
    auto part = [&](const std::vector<uint8_t>& ink, bool inverted) {
        std::vector<uint8_t> out(ink.size());
        for (size_t i = 0; i < ink.size(); ++i) {
            const uint32_t a = inverted ? ink[i] : 255 - ink[i], b = inverted ? k[i] : 255 - k[i];
            out[i] = static_cast<uint8_t>((a * b + 127) / 255);
        }
        return out;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> samples;
        JpegMaking how;
        std::vector<uint8_t> want;
    };
    const Case cases[] = {
        {"grey", c, {JCS_GRAYSCALE, JCS_GRAYSCALE}, c},
        {"grey, progressive", c, {JCS_GRAYSCALE, JCS_GRAYSCALE, 95, true}, c},
        {"colour as YCbCr", interleave({c, m, y}), {JCS_RGB, JCS_YCbCr}, grey_of_rgb(c, m, y)},
        {"colour as YCbCr, progressive", interleave({c, m, y}), {JCS_RGB, JCS_YCbCr, 95, true}, grey_of_rgb(c, m, y)},
        {"colour as RGB", interleave({c, m, y}), {JCS_RGB, JCS_RGB}, grey_of_rgb(c, m, y)},
        {"CMYK, Adobe", interleave({c, m, y, k}), {JCS_CMYK, JCS_CMYK},
         grey_of_rgb(part(c, true), part(m, true), part(y, true))},
        {"YCCK, Adobe", interleave({c, m, y, k}), {JCS_CMYK, JCS_YCCK},
         grey_of_rgb(part(c, true), part(m, true), part(y, true))},
        {"CMYK without Adobe's marker", interleave({c, m, y, k}), {JCS_CMYK, JCS_CMYK, 95, false, false, false},
         grey_of_rgb(part(c, false), part(m, false), part(y, false))},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        const std::string bytes = jpeg_of(kWidth, kHeight, t.samples, t.how);
        ASSERT_FALSE(bytes.empty());
        PageImage page;
        std::string error;
        ASSERT_TRUE(read_grey(bytes, &page, &error)) << error;
        ASSERT_TRUE(page.grey_source);
        ASSERT_EQ(page.grey.width, kWidth);
        ASSERT_EQ(page.grey.height, kHeight);
        const GreyError e = compare(page.grey, t.want);
        EXPECT_LT(e.mean, 2.0);
        EXPECT_LE(e.worst, 16);
    }
}

// The bi-level reading is the grey reading through the threshold, and the
// page reader tells JPEG by its content.
TEST(JpegIo, ThresholdReadingIsTheGreyThroughTheThreshold)
{
    const std::string bytes = jpeg_of(kWidth, kHeight, smooth_channel(kWidth, kHeight));
    PageImage grey;
    std::string error;
    ASSERT_TRUE(read_grey(bytes, &grey, &error)) << error;
    for (const uint8_t threshold : {0, 1, 90, 128, 200, 255}) {
        MemoryIn in(bytes);
        Bitmap page;
        ASSERT_TRUE(read_jpeg(in.file, &page, threshold, &error)) << error;
        EXPECT_EQ(page.bits, threshold_grey(grey.grey, threshold).bits) << int{threshold};
    }
    EXPECT_EQ(page_format_of(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), PageFormat::jpeg);
}

TEST(JpegIo, TruncatedOrDamagedFilesAreErrors)
{
    const std::string whole = jpeg_of(kWidth, kHeight, smooth_channel(kWidth, kHeight));
    // Entropy data interrupted by an end-of-image marker halfway.
    std::string marked = whole;
    marked[whole.size() / 2] = '\xFF';
    marked[whole.size() / 2 + 1] = '\xD9';
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut halfway", whole.substr(0, whole.size() / 2)},
        {"cut before its end marker", whole.substr(0, whole.size() - 2)},
        {"cut in the header", whole.substr(0, 100)},
        {"a marker in the data", marked},
        {"the start marker alone", whole.substr(0, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PageImage page;
        std::string error;
        EXPECT_FALSE(read_grey(c.bytes, &page, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(page.grey.width, 0u);
    }
    PageImage page;
    std::string error;
    EXPECT_FALSE(read_grey(whole.substr(0, whole.size() / 2), &page, &error));
    EXPECT_EQ(error, "Premature end of JPEG file");
}

// The frame header's size, patched to claim far more than the data holds.
std::string claiming(std::string bytes, uint16_t width, uint16_t height)
{
    for (size_t i = 0; i + 9 < bytes.size(); ++i)
        if (bytes[i] == '\xFF' && (bytes[i + 1] == '\xC0' || bytes[i + 1] == '\xC2' || bytes[i + 1] == '\xC9' || bytes[i + 1] == '\xCA')) {
            bytes[i + 5] = static_cast<char>(height >> 8);
            bytes[i + 6] = static_cast<char>(height & 0xFF);
            bytes[i + 7] = static_cast<char>(width >> 8);
            bytes[i + 8] = static_cast<char>(width & 0xFF);
            return bytes;
        }
    ADD_FAILURE() << "no frame header";
    return bytes;
}

TEST(JpegIo, SizeClaimsBeyondTheDataFailWithoutAllocatingThePage)
{
    const auto grey = smooth_channel(64, 64);
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"baseline, 3.6 G pixels claimed", claiming(jpeg_of(64, 64, grey), 60000, 60000),
         "JPEG data too short for its size (60000 x 60000)"},
        {"progressive, 3.6 G pixels claimed", claiming(jpeg_of(64, 64, grey, {JCS_GRAYSCALE, JCS_GRAYSCALE, 95, true}), 60000, 60000),
         "JPEG data too short for its size (60000 x 60000)"},
        // Long enough for its blocks, but a progressive decoder would hold
        // 1.8 GB of coefficients for them.
        {"progressive, 900 M pixels claimed, padded to 2 MB",
         claiming(jpeg_of(64, 64, grey, {JCS_GRAYSCALE, JCS_GRAYSCALE, 95, true}), 30000, 30000) +
             std::string(2 << 20, '\0'),
         "JPEG too large to decode in several scans (30000 x 30000)"},
        // Arithmetic coding has no least size a pixel, and its decoder makes
        // blank rows past the data's end without a word.
        {"arithmetic, 20000 x 6000 claimed",
         claiming(jpeg_of(64, 64, grey, {JCS_GRAYSCALE, JCS_GRAYSCALE, 95, false, true}), 20000, 6000),
         "arithmetic-coded JPEG, whose size cannot be weighed against its data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t grown = peak_growth_mb([&] {
            PageImage page;
            std::string error;
            read_grey(c.bytes, &page, &error);
        });
        EXPECT_LT(grown, 64u);
        for (const bool keep_grey : {true, false}) {
            std::string error;
            bool read;
            if (keep_grey) {
                PageImage page;
                read = read_grey(c.bytes, &page, &error);
            } else {
                MemoryIn in(c.bytes);
                Bitmap page;
                read = read_jpeg(in.file, &page, 128, &error);
            }
            EXPECT_FALSE(read) << keep_grey;
            EXPECT_EQ(error, c.error) << keep_grey;
        }
    }
}

}  // namespace
