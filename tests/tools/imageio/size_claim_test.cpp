// A header's size claim is not believed before the data bears it out: a
// few hundred bytes claiming a page of hundreds of megabytes fail with a
// message, and the reader's memory stays small on the way.
#include <csetjmp>
#include <cstring>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include "peak_memory.h"
#include "page_text.h"
#include "scratch_dir.h"
#include "tools/imageio/page_limits.h"
#include "tools/imageio/pnm.h"
#include "tools/imageio/png_io.h"
#include "tools/imageio/tiff_io.h"

namespace {

constexpr uint32_t kMostGrowthMb = 64;

void put16(std::string* s, uint32_t v) { s->push_back(char(v & 0xFF)); s->push_back(char(v >> 8 & 0xFF)); }
void put32(std::string* s, uint32_t v) { put16(s, v & 0xFFFF); put16(s, v >> 16); }

// A little-endian TIFF of one strip that claims width x height pixels of
// `bits` bits, its strip said to be `strip_bytes` long, then zeros to 300
// bytes.
std::string claiming_tiff(uint32_t width, uint32_t height, uint16_t bits, uint16_t compression,
                          uint32_t strip_bytes)
{
    const uint32_t entries[][2] = {{256, width}, {257, height}, {258, bits}, {259, compression},
                                   {262, 1},     {273, 200},    {278, height}, {279, strip_bytes}};
    std::string s = "II*";
    s.push_back(0);
    put32(&s, 8);
    put16(&s, 8);
    for (const auto& e : entries) {
        put16(&s, e[0]);
        put16(&s, 4);  // LONG
        put32(&s, 1);
        put32(&s, e[1]);
    }
    put32(&s, 0);
    s.resize(300, '\0');
    return s;
}

std::string png_chunk(const char* type, const std::string& body)
{
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) s.push_back(char(body.size() >> shift & 0xFF));
    const std::string typed = std::string(type, 4) + body;
    s += typed;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size());
    for (int shift = 24; shift >= 0; shift -= 8) s.push_back(char(crc >> shift & 0xFF));
    return s;
}

// A PNG whose header claims width x height and whose data is 1000 zero
// bytes, deflated.
std::string claiming_png(uint32_t width, uint32_t height, uint8_t depth, uint8_t colour, bool interlaced,
                         bool transparent)
{
    std::string ihdr;
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) ihdr.push_back(char(v >> shift & 0xFF));
    ihdr += std::string{char(depth), char(colour), 0, 0, char(interlaced ? 1 : 0)};
    std::string zeros(1000, '\0'), packed(2000, '\0');
    uLongf packed_size = packed.size();
    compress(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(zeros.data()),
             zeros.size());
    packed.resize(packed_size);
    std::string s = "\x89PNG\r\n\x1a\n";
    s += png_chunk("IHDR", ihdr);
    if (transparent) s += png_chunk("tRNS", std::string(2, '\0'));
    s += png_chunk("IDAT", packed);
    s += png_chunk("IEND", "");
    return s;
}

using SizeClaims = ScratchDir;

TEST_F(SizeClaims, TiffClaimsFailWithoutAllocatingThePage)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"1-bit uncompressed, 512 MB claimed", claiming_tiff(1u << 20, 4096, 1, 1, (1u << 17) * 4096)},
        {"1-bit compression 2, 512 MB claimed", claiming_tiff(1u << 20, 4096, 1, 2, 50)},
        {"8-bit grey, 128 M pixels claimed", claiming_tiff(16384, 8192, 8, 1, 16384u * 8192)},
        // libtiff warns of the strip's early end and would make up the
        // rest of the page with white.
        {"1-bit compression 2, 3000 rows from 100 bytes", claiming_tiff(2000, 3000, 1, 2, 100)},
        {"8-bit grey deflated, 3000 rows from 100 bytes", claiming_tiff(2000, 3000, 8, 8, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bitmap page;
        std::string error;
        bool read = true;
        const uint32_t grown = peak_growth_mb([&] { read = read_tiff_bytes(
            reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &page, 128, &error); });
        EXPECT_LT(grown, kMostGrowthMb);
        EXPECT_FALSE(read_tiff_bytes(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &page,
                                     128, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(page.width, 0u);
    }
}

TEST_F(SizeClaims, PngClaimsBeyondWhatTheFileCanHoldFail)
{
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    };
    const Case cases[] = {
        {"1-bit grey, 500 MB claimed", claiming_png(1000000, 4096, 1, 0, false, false),
         "PNG data too short for its size (1000000 x 4096)"},
        {"1-bit grey with tRNS, interlaced", claiming_png(1000000, 4096, 1, 0, true, true),
         "PNG data too short for its size (1000000 x 4096)"},
        {"8-bit RGB, interlaced, 4 G pixels", claiming_png(100000, 40000, 8, 2, true, false),
         "PNG data too short for its size (100000 x 40000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bitmap page;
        std::string error;
        const uint32_t grown = peak_growth_mb([&] {
            MemoryIn in(c.bytes);
            read_png(in.file, &page, 128, &error);
        });
        EXPECT_LT(grown, kMostGrowthMb);
        MemoryIn in(c.bytes);
        EXPECT_FALSE(read_png(in.file, &page, 128, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(page.width, 0u);
    }
}

// The bound is deflate's own: a white page packed as tightly as zlib can
// (some 470 to one: every row starts with its filter byte) still reads.
TEST_F(SizeClaims, AHighlyPackedPngStillReads)
{
    const uint32_t side = 8000;
    MemoryOut out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ASSERT_FALSE(setjmp(png_jmpbuf(png)));
    png_init_io(png, out.file);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, side, side, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    const std::vector<uint8_t> white(side / 8, 0xFF);
    for (uint32_t y = 0; y < side; ++y) png_write_row(png, white.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    const std::string bytes = out.bytes();
    EXPECT_GT(uint64_t{side} / 8 * side / bytes.size(), 400u) << "packs too little to show the bound";

    MemoryIn in(bytes);
    Bitmap page;
    std::string error;
    ASSERT_TRUE(read_png(in.file, &page, 128, &error)) << error;
    EXPECT_EQ(page.width, side);
    EXPECT_EQ(page.height, side);
    EXPECT_TRUE(page.bits == Bitmap(side, side).bits);
}

// Grey read band by band: a page of several bands comes out whole, and a
// file stored bottom up comes out the right way up.
TEST_F(SizeClaims, GreyTiffReadInBandsKeepsEveryRowInPlace)
{
    const uint32_t width = 2048, height = 2100;  // two bands of 4 M pixels
    const Bitmap want = noisy_page(width, height, 7);
    for (const uint16_t orientation : {ORIENTATION_TOPLEFT, ORIENTATION_BOTLEFT}) {
        SCOPED_TRACE(orientation);
        const std::string file = path("grey" + std::to_string(orientation) + ".tif");
        TIFF* tiff = TIFFOpen(file.c_str(), "w");
        ASSERT_NE(tiff, nullptr);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 7);
        std::vector<uint8_t> row(width);
        for (uint32_t y = 0; y < height; ++y) {
            const uint32_t page_row = orientation == ORIENTATION_TOPLEFT ? y : height - 1 - y;
            for (uint32_t x = 0; x < width; ++x) row[x] = want.ink(x, page_row) ? 20 : 230;
            ASSERT_GE(TIFFWriteScanline(tiff, row.data(), y, 0), 0);
        }
        TIFFClose(tiff);
        Bitmap page;
        std::string error;
        ASSERT_TRUE(read_tiff(file, &page, 128, &error)) << error;
        ASSERT_EQ(page.width, width);
        ASSERT_EQ(page.height, height);
        EXPECT_TRUE(page.bits == want.bits);
    }
}

}  // namespace

// Deflated data can stand for any size, so a strip's claim is never refused
// as such; but a page claimed as one strip is read a band at a time, not
// held whole four bytes a pixel while it is decoded (a 144 MB raster here).
TEST_F(SizeClaims, OneStripOfAWholePageIsReadInBands)
{
    constexpr uint32_t kSide = 6000;
    std::string grey(size_t{kSide} * kSide, '\x40');
    std::string packed(compressBound(grey.size()), '\0');
    uLongf packed_size = packed.size();
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                       reinterpret_cast<const Bytef*>(grey.data()), grey.size()), Z_OK);
    packed.resize(packed_size);
    std::string bytes = claiming_tiff(kSide, kSide, 8, 8, static_cast<uint32_t>(packed_size));
    bytes.resize(200);
    bytes += packed;
    grey = std::string();
    Bitmap page;
    std::string error;
    bool read = false;
    const uint32_t grown = peak_growth_mb([&] {
        read = read_tiff_bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &page, 128, &error);
        if (!read || page.width != kSide || page.height != kSide) ::_exit(254);
    });
    EXPECT_NE(grown, 254u) << "the page was not read";
#ifndef __SANITIZE_ADDRESS__
    // (The address sanitizer keeps every band it freed in its quarantine.)
    EXPECT_LT(grown, 2 * kMostGrowthMb);
#endif
    // Dark grey throughout: every pixel ink, the page whole.
    ASSERT_TRUE(read_tiff_bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &page, 128, &error))
        << error;
    EXPECT_EQ(page.bits.front(), 0xFF);
    EXPECT_EQ(page.bits.back(), page.last_byte_mask());
}

// A stream has no length to weigh a claim against (a pipe): the page grows
// with the rows that arrive, and a claim the data never bears out fails
// without its page ever being held.
TEST_F(SizeClaims, PnmClaimsOnAStreamFailWithoutAllocatingThePage)
{
    const std::string cases[] = {
        std::string("P4 524288 8192\n") + std::string(7, '\0'),
        std::string("P1 100000 10000\n0101"),
        std::string("P5 11000 11000 255\n") + std::string(100, '\x80'),
        std::string("P3 11000 11000 255\n1 2 3"),
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.substr(0, 20));
        Bitmap page;
        std::string error;
        const uint32_t grown = peak_growth_mb([&] {
            MemoryIn in(bytes);
            read_pnm(in.file, &page, 128, &error);
        });
        EXPECT_LT(grown, kMostGrowthMb);
        MemoryIn in(bytes);
        EXPECT_FALSE(read_pnm(in.file, &page, 128, &error));
        EXPECT_EQ(error, "image data ends early");
        EXPECT_EQ(page.width, 0u);
    }
}

// The page limit counts bytes as well as sides: each side of 1048576 x 8192
// is within kMaxPageSide, but its bi-level rows would be 1 GiB, twice
// kMaxPageBytes. Every reader refuses such a page as too large from its
// header alone; a page just within the byte limit is not too large (it
// fails for its missing data instead). PNG is claimed 1000000 wide, the
// most libpng takes.
TEST_F(SizeClaims, APageOverTheByteLimitIsTooLargeBeforeAnythingIsAllocated)
{
    using Read = bool (*)(const std::string& bytes, Bitmap* page, std::string* error);
    const Read pnm = [](const std::string& bytes, Bitmap* page, std::string* error) {
        MemoryIn in(bytes);
        return read_pnm(in.file, page, 128, error);
    };
    const Read png = [](const std::string& bytes, Bitmap* page, std::string* error) {
        MemoryIn in(bytes);
        return read_png(in.file, page, 128, error);
    };
    const Read tiff = [](const std::string& bytes, Bitmap* page, std::string* error) {
        return read_tiff_bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), page, 128, error);
    };
    struct Case {
        const char* what;
        uint32_t width, height;
        bool over;
        std::string bytes;
        Read read;
    };
    const auto size = [](uint32_t w, uint32_t h) { return std::to_string(w) + " " + std::to_string(h); };
    const Case cases[] = {
        {"PBM P4", 1u << 20, 8192, true, "P4 " + size(1u << 20, 8192) + "\n" + std::string(16, '\0'), pnm},
        {"PBM P4", 1u << 20, 4096, false, "P4 " + size(1u << 20, 4096) + "\n" + std::string(16, '\0'), pnm},
        {"PBM P1", 1u << 20, 8192, true, "P1 " + size(1u << 20, 8192) + "\n0101", pnm},
        {"PGM P5", 1u << 20, 8192, true, "P5 " + size(1u << 20, 8192) + " 255\n" + std::string(16, '\0'), pnm},
        {"PNG 1-bit", 1000000, 8192, true, claiming_png(1000000, 8192, 1, 0, false, false), png},
        {"PNG 1-bit", 1000000, 4294, false, claiming_png(1000000, 4294, 1, 0, false, false), png},
        {"TIFF 1-bit", 1u << 20, 8192, true, claiming_tiff(1u << 20, 8192, 1, 1, 50), tiff},
        {"TIFF 1-bit", 1u << 20, 4096, false, claiming_tiff(1u << 20, 4096, 1, 1, 50), tiff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + size(c.width, c.height));
        Bitmap page;
        std::string error;
        const uint32_t grown = peak_growth_mb([&] { c.read(c.bytes, &page, &error); });
        EXPECT_LT(grown, kMostGrowthMb);
        EXPECT_FALSE(c.read(c.bytes, &page, &error));
        const std::string too_large = "image too large (" + std::to_string(c.width) + " x " +
                                      std::to_string(c.height) + ")";
        if (c.over)
            EXPECT_EQ(error, too_large);
        else
            EXPECT_NE(error, too_large);
    }
}
