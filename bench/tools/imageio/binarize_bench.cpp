// A US letter page scanned grey at 300 dpi (2550 x 3300): paper shaded from
// 240 down to 150 across the page, lines of text-like strokes at grey 60,
// a little noise. Sauvola's local threshold should take at most about
// 25 ms of one core, a few times the plain threshold; reading the page
// from a JPEG, for scale, and from a grey PNG of 8 and of 16 bits as
// scanners write them.
#include <benchmark/benchmark.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <png.h>
#include <string>
#include <vector>

#include "tools/imageio/jpeg_io.h"
#include "tools/imageio/png_io.h"

#include "tools/imageio/binarize.h"
#include "tools/imageio/greymap.h"
#include "tools/imageio/page_image.h"

namespace {

// Times turning a grey page into black and white, its grey statistics and its decoding from JPEG
// and PNG, on one synthetic page. letter_page draws that page into a function static on first use,
// before a timed loop starts, and the later benchmarks share it unchanged. The two encoders turn
// it into bytes in memory, also ahead of the loop, and the reading benchmarks open those bytes as
// a stream, so no disk access enters the figures. Rates are given in pixels, which makes the
// stages comparable with one another.
const Greymap& letter_page()
{
    static const Greymap page = [] {
        Greymap g(2550, 3300);
        // The fixed seed gives the same pixels on every run. Draws are taken from the top bits
        // because the low bits of a generator modulo 2^32 repeat after short periods.
        uint32_t state = 777;
        auto next = [&state] { return state = state * 1664525u + 1013904223u; };
        // 90 * x / width runs from 0 to 89 in whole steps and the noise from 0 to 7, so paper lies
        // between 144 and 240 and the unsigned subtraction cannot wrap.
        for (uint32_t y = 0; y < g.height; ++y)
            for (uint32_t x = 0; x < g.width; ++x)
                g.row(y)[x] = static_cast<uint8_t>(240 - 90 * x / g.width - (next() >> 29));
        // 36 lines of 74 cells, the last line starting at row 2925. About one cell in sixteen
        // stays blank, as a space.
        for (uint32_t line = 300; line + 40 < 3000; line += 75)
            for (uint32_t cell = 150; cell + 30 < 2400; cell += 30) {
                if ((next() >> 28) == 0) continue;
                // Within a cell the remainder test inks offsets 9 to 11 and 18 to 20, two uprights
                // three pixels wide; the first and last rows are inked from offset 4 to 25 and
                // join them into a box-like shape.
                for (uint32_t y = line; y < line + 40; ++y)
                    for (uint32_t x = cell + 4; x < cell + 26; ++x)
                        if ((x - cell) % 9 < 3 || y == line || y == line + 39) g.row(y)[x] = 60;
            }
        return g;
    }();
    return page;
}

void BM_Sauvola(benchmark::State& state)
{
    const Greymap& page = letter_page();
    for (auto _ : state) benchmark::DoNotOptimize(sauvola_binarize(page, static_cast<uint32_t>(state.range(0))));
    state.SetItemsProcessed(state.iterations() * int64_t{page.width} * page.height);
}
// The same page at three windows: times that climb from 31 to 301 would show a cost that depends
// on the window's size.
BENCHMARK(BM_Sauvola)->Arg(31)->Arg(kSauvolaWindow)->Arg(301)->Unit(benchmark::kMillisecond);

void BM_GreyStats(benchmark::State& state)
{
    const Greymap& page = letter_page();
    for (auto _ : state) benchmark::DoNotOptimize(grey_stats(page));
    state.SetItemsProcessed(state.iterations() * int64_t{page.width} * page.height);
}
BENCHMARK(BM_GreyStats)->Unit(benchmark::kMillisecond);

// The cut at 128 falls between the ink at 60 and the darkest paper at 144, so one level for the
// whole page parts the two despite the shading.
void BM_ThresholdGrey(benchmark::State& state)
{
    const Greymap& page = letter_page();
    for (auto _ : state) benchmark::DoNotOptimize(threshold_grey(page, 128));
    state.SetItemsProcessed(state.iterations() * int64_t{page.width} * page.height);
}
BENCHMARK(BM_ThresholdGrey)->Unit(benchmark::kMillisecond);

// The page as a grey JPEG of quality 90, made once by libjpeg.
const std::string& letter_jpeg()
{
    static const std::string bytes = [] {
        const Greymap& page = letter_page();
        jpeg_compress_struct c {};
        jpeg_error_mgr errors {};
        c.err = jpeg_std_error(&errors);
        jpeg_create_compress(&c);
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&c, &buffer, &size);
        c.image_width = page.width;
        c.image_height = page.height;
        c.input_components = 1;
        c.in_color_space = JCS_GRAYSCALE;
        // The defaults are derived from in_color_space, so that has to be set first; the quality
        // then replaces the default tables.
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, 90, TRUE);
        jpeg_start_compress(&c, TRUE);
        while (c.next_scanline < c.image_height) {
            JSAMPROW row = const_cast<uint8_t*>(page.row(c.next_scanline));
            jpeg_write_scanlines(&c, &row, 1);
        }
        // Finishing flushes the last bytes and sets buffer and size to their final values, since
        // the destination may have grown on the way. Destroying the compressor leaves the buffer
        // to the caller, hence the free after the copy.
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        std::string out(reinterpret_cast<char*>(buffer), size);
        std::free(buffer);
        return out;
    }();
    return bytes;
}

void BM_ReadGreyJpeg(benchmark::State& state)
{
    std::string bytes = letter_jpeg();
    for (auto _ : state) {
        FILE* in = fmemopen(bytes.data(), bytes.size(), "rb");
        PageImage page;
        std::string error;
        if (!read_jpeg_image(in, &page, &error)) state.SkipWithError(error.c_str());
        std::fclose(in);
        benchmark::DoNotOptimize(page.grey.grey.data());
    }
    state.SetItemsProcessed(state.iterations() * 2550 * 3300);
}
BENCHMARK(BM_ReadGreyJpeg)->Unit(benchmark::kMillisecond);

// The page as a grey PNG of `depth` bits (8 or 16, the low byte of 16 a
// copy of the high), made once by libpng.
std::string letter_png(int depth)
{
    const Greymap& page = letter_page();
    char* buffer = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&buffer, &size);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Built before setjmp, so that a jump back from libpng finds it complete and the return
    // destroys it.
    std::vector<uint8_t> row(size_t{page.width} * depth / 8);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        std::free(buffer);
        return {};
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, page.width, page.height, depth, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < page.height; ++y) {
        // At 16 bits the grey 60 becomes the bytes 3C 3C, which is 60 * 257 = 15420; with both
        // bytes equal, their order does not matter.
        for (uint32_t x = 0; x < page.width; ++x)
            for (int b = 0; b < depth / 8; ++b) row[size_t{x} * depth / 8 + b] = page.row(y)[x];
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // open_memstream brings buffer and size up to date on a flush or close, so the stream is
    // closed before they are read.
    std::fclose(out);
    std::string bytes(buffer, size);
    std::free(buffer);
    return bytes;
}

void BM_ReadGreyPng(benchmark::State& state)
{
    std::string bytes = letter_png(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A fresh stream for each pass starts again at the first byte; opening and closing it are
        // part of the time.
        FILE* in = fmemopen(bytes.data(), bytes.size(), "rb");
        PageImage page;
        std::string error;
        if (!read_png_image(in, &page, &error)) state.SkipWithError(error.c_str());
        std::fclose(in);
        benchmark::DoNotOptimize(page.grey.grey.data());
    }
    state.SetItemsProcessed(state.iterations() * 2550 * 3300);
}
BENCHMARK(BM_ReadGreyPng)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
