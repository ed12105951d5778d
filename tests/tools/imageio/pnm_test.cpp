/*
 * Checks the PBM, PGM and PPM reader and writer, in plain and binary forms, mostly on bytes held
 * in memory. Tables give the reader small files with the rows, or the part of the message, they
 * must lead to. The writer is held to exact bytes, and then its output is read back and compared
 * with the page it came from. Pages are bi-level throughout, so grey and colour samples pass the
 * threshold on the way in and are written as full black or white.
 */
#include "tools/imageio/pnm.h"

#include <gtest/gtest.h>

#include "page_text.h"

namespace {

using Rows = std::vector<std::string>;

struct PnmCase {
    const char* name;
    // A string rather than a char pointer, so that samples may hold zero bytes; those need the
    // constructor that takes a length, as a bare literal ends at its first zero.
    std::string bytes;
    uint8_t threshold;
    Rows expected;
};

// Worked by hand: grey scaled to 0-255, ink below the threshold; colour
// weighed 299/587/114.
const PnmCase kReadCases[] = {
    {"plain pbm, comments anywhere, pixels without separators",
     "P1\n# a comment\n3 # width\n2\n1 0 1\n011", 128, {"X.X", ".XX"}},
    {"binary pbm, padding bits set in the file come out clear",
     std::string("P4 3 2\n") + "\xBF" + "\x7F", 128, {"X.X", ".XX"}},
    {"plain pgm maxval 15: 7 is 119 (ink), 8 is 136 (paper)",
     "P2 4 1 15\n0 7 8 15", 128, {"XX.."}},
    {"binary pgm, 16-bit samples",
     std::string("P5 2 1 65535\n") + std::string("\x7F\xFF\x80\x00", 4), 128, {"X."}},
    {"threshold 200 takes light grey as ink",
     std::string("P5 3 1 255\n") + "\xC7\xC8\xFF", 200, {"X.."}},
    {"plain ppm: pure green weighs 150, pure blue 29",
     "P3 3 1 255\n0 255 0  0 0 255  255 255 255", 128, {".X."}},
    {"binary ppm, first image of several",
     std::string("P6 2 1 255\n") + std::string("\x00\x00\x00\xFF\xFF\xFF", 6) + "P6 1 1 255\n\x00\x00\x00",
     128, {"X."}},
};

TEST(PnmRead, EveryKindComesOutBiLevel)
{
    // In the binary PBM case 0xBF is 10111111, whose top three bits give X.X. In the 16-bit one
    // 0x7FFF scales to just under 128 and is ink, while 0x8000 is paper. At threshold 200, 0xC7 is
    // 199 and ink, but 0xC8 is 200 and paper.
    for (const PnmCase& c : kReadCases) {
        MemoryIn in(c.bytes);
        Bitmap page;
        std::string error;
        ASSERT_TRUE(read_pnm(in.file, &page, c.threshold, &error)) << c.name << ": " << error;
        EXPECT_EQ(text_from_page(page), c.expected) << c.name;
        // Rows take whole bytes with no further alignment: 3 pixels make a stride of 1. The text
        // comparison would not show a wider one.
        EXPECT_EQ(page.stride, (page.width + 7) / 8) << c.name;
    }
}

TEST(PnmRead, PaddingBitsOfEveryRowAreClear)
{
    MemoryIn in(std::string("P4 3 2\n") + "\xFF" + "\xFF");
    Bitmap page;
    std::string error;
    ASSERT_TRUE(read_pnm(in.file, &page, 128, &error));
    // Of 0xFF only the top three bits are pixels, which leaves 0xE0. Tests that compare bits whole
    // count on the rest being zero.
    EXPECT_EQ(page.bits, (std::vector<uint8_t>{0xE0, 0xE0}));
}

struct BadCase {
    const char* name;
    std::string bytes;
    const char* message_part;
};

// Each message is matched by a part that tells which check spoke. The 2000000 x 2000000 claim must
// be refused for its size, about 500 GB at a bit a pixel, and not for its missing raster;
// 99999999999 does not fit a 32-bit width at all.
const BadCase kBadCases[] = {
    {"empty file", "", "not a PBM"},
    {"png magic", "\x89PNG\r\n", "not a PBM"},
    {"P7", "P7\nWIDTH 1\n", "not a PBM"},
    {"width missing", "P4\n", "size"},
    {"width zero", "P4 0 5\n", "empty"},
    {"claims a huge page", "P4 2000000 2000000\n", "too large"},
    {"width beyond 32 bits", "P4 99999999999 1\n", "size"},
    {"maxval zero", "P5 1 1 0\n\x00", "maxval"},
    {"maxval above 65535", "P5 1 1 70000\n\x00", "maxval"},
    {"short binary raster", "P4 16 2\n\x00\x00\x00", "ends early"},
    {"short plain raster", "P1 2 2\n1 0 1", "ends early"},
    {"plain pixel 2", "P1 2 1\n1 2", "0 or 1"},
    {"sample above maxval", "P2 1 1 10\n11", "above"},
    {"letter among samples", "P2 2 1 10\n1 x", "bad sample"},
    {"no separator after a binary header", "P5 1 1 255x", "header"},
};

TEST(PnmRead, DamagedInputFailsWithAMessage)
{
    for (const BadCase& c : kBadCases) {
        MemoryIn in(c.bytes);
        Bitmap page;
        std::string error;
        EXPECT_FALSE(read_pnm(in.file, &page, 128, &error)) << c.name;
        EXPECT_NE(error.find(c.message_part), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(page.width, 0u) << c.name;  // nothing half-read handed out
    }
}

TEST(PnmWrite, EachKindHasItsExactBytes)
{
    const Bitmap page = page_from_text({"X.X", ".XX"});
    // Ink is 1 in the PBM kinds but 0 in the grey and colour ones. Row X.X is thus 101, or 0xA0
    // once padded to a byte, then 00 FF 00 in PGM, and the same with each byte three times in PPM.
    struct {
        PnmKind kind;
        std::string bytes;
    } cases[] = {
        {PnmKind::pbm, std::string("P4\n3 2\n") + "\xA0\x60"},
        {PnmKind::plain_pbm, "P1\n3 2\n101\n011\n"},
        {PnmKind::pgm, std::string("P5\n3 2\n255\n") + std::string("\x00\xFF\x00\xFF\x00\x00", 6)},
        {PnmKind::ppm, std::string("P6\n3 2\n255\n") +
                           std::string("\0\0\0\xFF\xFF\xFF\0\0\0\xFF\xFF\xFF\0\0\0\0\0\0", 18)},
    };
    for (const auto& c : cases) {
        MemoryOut out;
        std::string error;
        ASSERT_TRUE(write_pnm(page, c.kind, out.file, &error)) << error;
        EXPECT_EQ(out.bytes(), c.bytes);
    }
}

TEST(PnmWrite, PlainLinesStayWithinSeventyCharacters)
{
    // At 150 pixels a row cannot fit on one line of 70, so the writer has to break it.
    const Bitmap page = noisy_page(150, 2, 3);
    MemoryOut out;
    std::string error;
    ASSERT_TRUE(write_pnm(page, PnmKind::plain_pbm, out.file, &error));
    const std::string text = out.bytes();
    size_t start = 0;
    // end - start leaves out the newline itself, and start then moves just past it.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 70u);
}

TEST(PnmWrite, EveryKindReadsBackToTheSamePixels)
{
    // 77 pixels fill 10 bytes but for 3 bits, so comparing the bits also checks the padding.
    const Bitmap page = noisy_page(77, 9, 1);
    for (PnmKind kind : {PnmKind::plain_pbm, PnmKind::pbm, PnmKind::pgm, PnmKind::ppm}) {
        MemoryOut out;
        std::string error;
        ASSERT_TRUE(write_pnm(page, kind, out.file, &error));
        MemoryIn in(out.bytes());
        Bitmap back;
        ASSERT_TRUE(read_pnm(in.file, &back, 128, &error)) << error;
        EXPECT_EQ(back.width, page.width);
        EXPECT_EQ(back.bits, page.bits);
    }
}

TEST(PnmWrite, AFullDeviceIsAFailure)
{
    FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    // Unbuffered, so that the full device is met during write_pbm and not only at fclose.
    std::setvbuf(full, nullptr, _IONBF, 0);
    std::string error;
    EXPECT_FALSE(write_pbm(noisy_page(64, 64, 2), full, &error));
    EXPECT_FALSE(error.empty());
    std::fclose(full);
}

}  // namespace

namespace {

// A header's claim is weighed against the file before a page is allocated
// for it: 112 MB claimed by a file of a few bytes fails at once.
TEST(PnmRead, SizeClaimBeyondTheFileFailsBeforeAllocating)
{
    // The first claims 3750 bytes a row for 30000 rows, the second 100 million samples, yet each
    // brings one byte; the plain one brings two pixels of 100 million.
    for (const char* header : {"P4 30000 30000\n\x01", "P5 10000 10000 255\n\x01", "P1 10000 10000 1 0"}) {
        // A real file, whose length can be asked for; it is removed when closed.
        FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        std::fputs(header, file);
        // Needed between writing and reading on one stream, and it puts the reader at the header.
        std::rewind(file);
        Bitmap page;
        std::string error;
        EXPECT_FALSE(read_pnm(file, &page, 128, &error)) << header;
        // The whole message is compared here: the claim must fail for want of data, not as a page
        // too large.
        EXPECT_EQ(error, "image data ends early") << header;
        std::fclose(file);
    }
}

}  // namespace
