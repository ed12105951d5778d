// The skew of real text pages turned by known angles: by our own rotation
// and by netpbm's pnmrotate, with noise, blur, a frame and rules, and lines
// of two sizes; pages without text tell nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tools/fonts/font_face.h"
#include "tools/imageio/pnm.h"
#include "tools/imageio/rotate.h"
#include "tools/ocrpage/skew.h"
#include "tools/textpage/text_render.h"

namespace {

// The faces come from the system, not from this tree. Every test that renders text asks
// faces_present() first and is skipped if one of the three is missing, even one that test does not
// use.
const char* const kOcrA = "/usr/share/fonts/truetype/ocr-a/OCRA.ttf";
const char* const kOcrB = "/usr/share/fonts/opentype/ocr-b/OCRB.otf";
const char* const kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

bool have(const char* path) { return access(path, R_OK) == 0; }

// Lines of words up to `width` characters, the same every run.
std::u32string words_text(int lines, size_t width, unsigned seed)
{
    // Descenders (quay, jig, gypsum), a comma and a lone "=" put ink off the baseline, so the
    // lines do not offer a perfectly even row of bottoms.
    const char32_t* words[] = {U"invoice", U"total", U"Date:", U"ref.", U"NET", U"30", U"12.50", U"quay",
                               U"account", U"2024-03-08", U"qty", U"due", U"PAID", U"#117", U"50%", U"jig",
                               U"order", U"box", U"item", U"Friday,", U"gypsum", U"lorry", U"(M6)", U"="};
    // The standard fixes this engine's sequence for a given seed, and the word is picked with %
    // rather than through a distribution, whose mapping is left to the library. A seed therefore
    // gives the same text everywhere.
    std::mt19937 random(seed);
    std::u32string text;
    for (int l = 0; l < lines; ++l) {
        std::u32string line;
        for (;;) {
            const std::u32string w = words[random() % std::size(words)];
            // The 1 is the blank before the word, counted for a line's first word too. At width 44
            // a line of 36 still takes "invoice" (36 + 7 + 1 = 44) but not "2024-03-08" (47). The
            // word that does not fit ends the line and is dropped, not carried over to the next.
            if (line.size() + w.size() + 1 > width) break;
            line += (line.empty() ? U"" : U" ") + w;
        }
        text += line + U"\n";
    }
    return text;
}

// Listing lines: a line number, an instruction and a comment, padded to 80
// columns with the comment's dashes.
std::u32string listing_text(int lines)
{
    const char32_t* ops[] = {U"MOVE  A,B", U"ADD   R1,#4", U"JUMP  LOOP", U"CALL  PRINT", U"STORE X,(R2)"};
    std::u32string text;
    for (int l = 0; l < lines; ++l) {
        char number[16];
        // Numbers run 00010, 00020 and so on. Exactly five characters are copied below, which
        // holds up to 9999 lines; beyond that the last digit would be cut off.
        std::snprintf(number, sizeof number, "%05d", 10 * (l + 1));
        std::u32string line(number, number + 5);
        line += U"  ";
        line += ops[l % 5];
        // resize() would also cut, so the text before it has to stay shorter than the column. The
        // longest instruction ends at 7 + 12 = 19, under 30; the comment then takes 21 characters
        // to column 51, which leaves 29 dashes up to 80.
        line.resize(30, U' ');
        line += U"; step " + std::u32string(1, U'0' + l % 10) + U" of the loop ";
        line.resize(80, U'-');
        text += line + U"\n";
    }
    return text;
}

// Both lines are filled to the full 44 columns with "<" and have no blanks, so two unbroken lines
// are all there is to measure.
const std::u32string kMrz2 =
    U"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<\n"
    U"L898902C36UTO7408122F1204159ZE184226B<<<<<10\n";
const std::u32string kMrz3 =
    U"I<UTOD231458907<<<<<<<<<<<<<<<\n"
    U"7408122F1204159UTO<<<<<<<<<<<6\n"
    U"ERIKSSON<<ANNA<MARIA<<<<<<<<<<\n";

// The checks are EXPECT because gtest's ASSERT returns without a value and cannot be used in a
// function that returns a Bitmap. After a failure the caller carries on with whatever page holds.
Bitmap render(const char* face_path, double points, double dpi, const std::u32string& text)
{
    FontFace face;
    std::string error;
    Bitmap page;
    TextPageLayout layout;
    layout.margin = -1;
    EXPECT_TRUE(face.open(face_path, pixel_size_for(points, dpi), &error)) << error;
    EXPECT_TRUE(render_text_page(face, text, layout, &page, &error)) << error;
    return page;
}

// Points and dpi matter only together, as the pixel size of the type: 10 points are about 21
// pixels at 150 dpi and about 56 at 400. The estimator is handed the bitmap alone.
struct PageKind {
    const char* name;
    const char* face;
    double points;
    double dpi;
    std::u32string text;
};

// This table copies kMrz2 and kMrz3 during static initialisation, which runs in order of
// definition within a file, so it must stay below them.
const PageKind kKinds[] = {
    {"prose-44 OCR-B 300 dpi", kOcrB, 10, 300, words_text(24, 44, 1)},
    {"listing-80 OCR-A 150 dpi", kOcrA, 10, 150, listing_text(40)},
    {"mrz 2x44 OCR-B 300 dpi", kOcrB, 11, 300, kMrz2},
    {"mrz 3x30 OCR-B 200 dpi", kOcrB, 11, 200, kMrz3},
    {"short-30 mono 400 dpi", kMono, 10, 400, words_text(4, 30, 2)},
};

// Both signs, zero and fractions of a degree: with a tolerance of 0.1, an estimate rounded to
// whole or half degrees would fail at 0.3.
const double kAngles[] = {-10, -4, -2, -1.25, -0.5, 0, 0.3, 1.5, 4, 7, 10};

// Salt and pepper: each pixel flipped with probability p, the same every run.
void add_noise(Bitmap* page, double p, unsigned seed = 12345)
{
    std::mt19937 random(seed);
    std::bernoulli_distribution flip(p);
    // One draw per pixel, row by row, so the pattern depends on the page's width as well as the
    // seed. The XOR punches holes in ink as well as adding specks. The leftmost pixel is a byte's
    // high bit: x = 10 is byte 1, mask 0x20.
    for (uint32_t y = 0; y < page->height; ++y)
        for (uint32_t x = 0; x < page->width; ++x)
            if (flip(random)) page->row(y)[x >> 3] ^= uint8_t(0x80 >> (x & 7));
}

// A scanner's blur: ink spread by a 3 x 3 box twice over, kept where it
// covers half a pixel or more.
Bitmap blurred(const Bitmap& page)
{
    const uint32_t w = page.width, h = page.height;
    std::vector<int> cover(size_t{w} * h);
    // Full ink is 81 = 9 * 9, so that both divisions by 9 below come out exact and no rounding
    // creeps in.
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) cover[size_t{y} * w + x] = page.ink(x, y) ? 81 : 0;
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<int> next(cover.size());
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                int sum = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        // The coordinates are unsigned, so 0 - 1 would wrap around; they are
                        // widened to a signed type first. Neighbours off the page add nothing
                        // while the divisor stays 9, so the outside counts as white.
                        const int64_t xx = int64_t{x} + dx, yy = int64_t{y} + dy;
                        if (xx >= 0 && yy >= 0 && xx < w && yy < h) sum += cover[size_t(yy) * w + size_t(xx)];
                    }
                next[size_t{y} * w + x] = sum / 9;
            }
        // Each pass reads one buffer and writes another; done in place, later pixels would sum
        // values already blurred.
        cover = std::move(next);
    }
    Bitmap out(w, h);
    // Ink stays from 41 of 81 upwards. Along a long straight edge the outermost ink pixel has 54
    // and the white one beside it 27, so the edge does not move; a line one pixel thick has 27 and
    // vanishes, while one of two pixels has 45 and stays.
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            if (cover[size_t{y} * w + x] * 2 >= 81) out.set_ink(x, y);
    return out;
}

// The right and bottom bounds are exclusive, and whatever lies past the page is clipped.
void fill(Bitmap* page, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1)
{
    for (uint32_t y = y0; y < y1 && y < page->height; ++y)
        for (uint32_t x = x0; x < x1 && x < page->width; ++x) page->set_ink(x, y);
}

// The page in a wider sheet with a frame four pixels thick around it and a
// rule under its first text line and above its last.
Bitmap framed(const Bitmap& page, uint32_t line_height)
{
    const uint32_t pad = 40;
    Bitmap out(page.width + 2 * pad, page.height + 2 * pad);
    for (uint32_t y = 0; y < page.height; ++y)
        for (uint32_t x = 0; x < page.width; ++x)
            if (page.ink(x, y)) out.set_ink(x + pad, y + pad);
    fill(&out, 10, 10, out.width - 10, 14);
    fill(&out, 10, out.height - 14, out.width - 10, out.height - 10);
    fill(&out, 10, 10, 14, out.height - 10);
    fill(&out, out.width - 14, 10, out.width - 10, out.height - 10);
    // The frame takes pixels 10 to 13 and the rules start at 20, so they never touch and remain
    // separate pieces of ink. The distances count from the edges of the original page, inside the
    // pad.
    const uint32_t top_rule = pad + line_height * 3 / 2, bottom_rule = out.height - pad - line_height * 3 / 2;
    fill(&out, 20, top_rule, out.width - 20, top_rule + 2);
    fill(&out, 20, bottom_rule, out.width - 20, bottom_rule + 2);
    return out;
}

// One page above the other, left aligned.
Bitmap stacked(const Bitmap& top, const Bitmap& bottom)
{
    Bitmap out(std::max(top.width, bottom.width), top.height + bottom.height);
    for (uint32_t y = 0; y < top.height; ++y)
        for (uint32_t x = 0; x < top.width; ++x)
            if (top.ink(x, y)) out.set_ink(x, y);
    for (uint32_t y = 0; y < bottom.height; ++y)
        for (uint32_t x = 0; x < bottom.width; ++x)
            if (bottom.ink(x, y)) out.set_ink(x, y + top.height);
    return out;
}

// The page turned by pnmrotate (its own antialiased grey, read back through
// a threshold at half); empty when netpbm is not on the path.
Bitmap pnmrotated(const Bitmap& page, double degrees)
{
    // An empty page would fail the check that a skew was found, so the test using this looks for
    // pnmrotate itself and skips first.
    if (std::system("command -v pnmrotate >/dev/null 2>&1") != 0) return Bitmap();
    // The process id keeps test processes running side by side from overwriting each other's
    // files.
    const std::string dir = (std::filesystem::temp_directory_path() /
                             ("skew-test-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    const std::string in = dir + "/in.pbm", out = dir + "/out.pgm";
    std::string error;
    FILE* f = std::fopen(in.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (!f) return Bitmap();
    EXPECT_TRUE(write_pbm(page, f, &error)) << error;
    // Closing flushes the buffered output; pnmrotate could otherwise read a file cut short.
    std::fclose(f);
    char angle[32];
    std::snprintf(angle, sizeof angle, "%.4f", degrees);
    // The white background keeps the corners that the turn uncovers free of ink.
    const std::string command = "pnmrotate -background=white " + std::string(angle) + " " + in + " > " + out +
                                " 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    Bitmap turned;
    f = std::fopen(out.c_str(), "rb");
    EXPECT_NE(f, nullptr);
    if (f) {
        EXPECT_TRUE(read_pnm(f, &turned, 128, &error)) << error;
        std::fclose(f);
    }
    std::filesystem::remove_all(dir);
    return turned;
}

// Angles measured against the truth: each case within `tolerance`, the
// worst error shown for the record.
class Errors {
public:
    explicit Errors(std::string name) : name_(std::move(name)) {}
    // Printed when the object goes out of scope, so a test that makes one per page kind reports
    // one line per kind.
    ~Errors() { std::printf("  %-40s worst error %.3f degrees over %d angles\n", name_.c_str(), worst_, cases_); }
    void check(const Bitmap& page, double truth, double tolerance = 0.1)
    {
        const SkewEstimate e = estimate_skew(page);
        // ASSERT leaves only this function: the caller's loop goes on to its next angle, and the
        // failed case is missing from the printed count. An angle merely out of tolerance is still
        // counted and enters the worst error.
        ASSERT_TRUE(e.found) << name_ << " at " << truth << " degrees: strength " << e.strength << ", "
                             << e.components << " bottoms";
        EXPECT_NEAR(e.degrees, truth, tolerance) << name_ << ", strength " << e.strength;
        worst_ = std::max(worst_, std::abs(e.degrees - truth));
        ++cases_;
    }

private:
    std::string name_;
    double worst_ = 0;
    int cases_ = 0;
};

bool faces_present()
{
    return have(kOcrA) && have(kOcrB) && have(kMono);
}

TEST(Skew, PagesTurnedByKnownAngles)
{
    if (!faces_present()) GTEST_SKIP() << "OCR-A, OCR-B or DejaVu faces missing";
    for (const PageKind& kind : kKinds) {
        const Bitmap page = render(kind.face, kind.points, kind.dpi, kind.text);
        Errors errors(kind.name);
        // Each angle turns the level page afresh, so losses from one rotation do not add up in the
        // next.
        for (double degrees : kAngles) errors.check(rotate_bitmap(page, degrees), degrees);
    }
}

TEST(Skew, PagesTurnedByPnmrotate)
{
    if (!faces_present()) GTEST_SKIP() << "OCR-A, OCR-B or DejaVu faces missing";
    if (std::system("command -v pnmrotate >/dev/null 2>&1") != 0) GTEST_SKIP() << "netpbm not installed";
    for (const PageKind& kind : kKinds) {
        const Bitmap page = render(kind.face, kind.points, kind.dpi, kind.text);
        Errors errors(std::string(kind.name) + ", pnmrotate");
        // The same angle serves as the turn and as the truth, so this also ties the sign of the
        // estimate to pnmrotate's: -7 read as 7 would fail.
        for (double degrees : {-7.0, -1.25, 0.3, 4.0, 10.0}) errors.check(pnmrotated(page, degrees), degrees);
    }
}

TEST(Skew, NoisyPages)
{
    if (!faces_present()) GTEST_SKIP() << "OCR-A, OCR-B or DejaVu faces missing";
    for (const PageKind& kind : kKinds) {
        const Bitmap page = render(kind.face, kind.points, kind.dpi, kind.text);
        Errors errors(std::string(kind.name) + ", 4 % noise");
        for (double degrees : {-10.0, -2.0, 0.3, 1.5, 7.0}) {
            Bitmap turned = rotate_bitmap(page, degrees);
            // Noise goes on after the turn, as a scanner would add it; put on before, it would be
            // rotated along with the text.
            add_noise(&turned, 0.04);
            errors.check(turned, degrees);
        }
    }
}

TEST(Skew, BlurredPages)
{
    if (!faces_present()) GTEST_SKIP() << "OCR-A, OCR-B or DejaVu faces missing";
    for (const PageKind& kind : kKinds) {
        const Bitmap page = render(kind.face, kind.points, kind.dpi, kind.text);
        Errors errors(std::string(kind.name) + ", blurred");
        for (double degrees : {-4.0, 0.3, 10.0}) errors.check(blurred(rotate_bitmap(page, degrees)), degrees);
    }
}

TEST(Skew, FrameRulesAndTwoSizes)
{
    if (!faces_present()) GTEST_SKIP() << "OCR-A, OCR-B or DejaVu faces missing";
    const Bitmap body = render(kOcrB, 10, 300, words_text(12, 44, 3));
    const Bitmap heading = render(kOcrB, 18, 300, words_text(2, 24, 4));
    // 12.5 points at 300 dpi are about 52 pixels, which puts the rules 78 pixels in from the top
    // and bottom of the stacked page. Framing comes before the turn, so frame and rules share the
    // text's angle.
    const Bitmap page = framed(stacked(heading, body), pixel_size_for(10 * 1.25, 300));
    Errors errors("framed, ruled, two sizes");
    for (double degrees : kAngles) errors.check(rotate_bitmap(page, degrees), degrees);
    Bitmap noisy = rotate_bitmap(page, -4);
    add_noise(&noisy, 0.04);
    errors.check(noisy, -4);
}

TEST(Skew, FarSkewsToTheRangeEdge)
{
    if (!faces_present()) GTEST_SKIP() << "OCR-A, OCR-B or DejaVu faces missing";
    const Bitmap page = render(kOcrB, 10, 300, words_text(12, 44, 5));
    Errors errors("prose-44, far skews");
    // Beyond the 10 degrees either way that kAngles covers.
    for (double degrees : {-14.5, -12.0, 12.0, 14.5}) errors.check(rotate_bitmap(page, degrees), degrees);
}

TEST(Skew, FewLinesOnANoisyLetterPage)
{
    // Two lines on a whole 300 dpi letter page of 4 % noise: the noise has
    // far more ink than the text, and must not be taken for its size.
    if (!faces_present()) GTEST_SKIP() << "OCR-A, OCR-B or DejaVu faces missing";
    const Bitmap text = render(kOcrB, 11, 300, kMrz2);
    // At 4 % about 337,000 of these 8.4 million pixels are flipped. The text sits low on the
    // sheet, with white above it that holds nothing but noise.
    Bitmap sheet(2550, 3300);
    for (uint32_t y = 0; y < text.height; ++y)
        for (uint32_t x = 0; x < text.width; ++x)
            if (text.ink(x, y)) sheet.set_ink(x + 600, y + 2400);
    Bitmap turned = rotate_bitmap(sheet, -3);
    add_noise(&turned, 0.04);
    Errors errors("mrz 2x44 on a noisy letter page");
    errors.check(turned, -3);
}

TEST(Skew, LevelledPageMeasuresLevel)
{
    // Turning by minus the estimate is what the reader will do: the result
    // must then read as level.
    if (!faces_present()) GTEST_SKIP() << "OCR-A, OCR-B or DejaVu faces missing";
    const Bitmap page = rotate_bitmap(render(kOcrA, 10, 200, listing_text(20)), 6.3);
    const SkewEstimate e = estimate_skew(page);
    ASSERT_TRUE(e.found);
    // The page is turned back by the estimate, not by the known 6.3, so an error in the first
    // measurement shows up in the second: 6.2 would leave 0.1 degrees, twice what is allowed.
    EXPECT_NEAR(estimate_skew(rotate_bitmap(page, -e.degrees)).degrees, 0, 0.05);
}

TEST(Skew, NoTextFoundOnPagesWithout)
{
    // A page of no size and a blank one have nothing to measure and must come back as not found.
    // No faces are needed in this test, so it is never skipped.
    EXPECT_FALSE(estimate_skew(Bitmap()).found);
    EXPECT_FALSE(estimate_skew(Bitmap(1700, 2200)).found);

    Bitmap noise(1700, 2200);
    add_noise(&noise, 0.04);
    const SkewEstimate n = estimate_skew(noise);
    EXPECT_FALSE(n.found) << n.degrees << " degrees, strength " << n.strength;

    Bitmap sparse(1700, 2200);
    // A thinner scatter, about 18,700 flipped pixels against some 150,000 above, and from another
    // seed.
    add_noise(&sparse, 0.005, 7);
    EXPECT_FALSE(estimate_skew(sparse).found);

    // A picture alone: a filled disc and a frame around it.
    Bitmap picture(1200, 1200);
    for (uint32_t y = 0; y < 1200; ++y)
        for (uint32_t x = 0; x < 1200; ++x) {
            const double dx = x - 600.0, dy = y - 600.0;
            if (dx * dx + dy * dy < 400.0 * 400.0) picture.set_ink(x, y);
        }
    fill(&picture, 50, 50, 1150, 56);
    fill(&picture, 50, 1144, 1150, 1150);
    fill(&picture, 50, 50, 56, 1150);
    fill(&picture, 1144, 50, 1150, 1150);
    // The turn gives the frame long straight edges at a definite 3 degrees, which must still not
    // pass for lines of text.
    EXPECT_FALSE(estimate_skew(rotate_bitmap(picture, 3)).found);
}

}  // namespace
