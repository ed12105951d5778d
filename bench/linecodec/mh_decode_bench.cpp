// Decoding a coded page of 1950 text-like lines of 1600 pixels: our decoder
// against libtiff's CCITT RLE decoder on the very same line bytes, in one run.
// libtiff is given its fastest path: the page as one strip read with one
// TIFFReadEncodedStrip from a memory-mapped file (one row a strip is measured
// too). Both write into a page buffer of 1950 x 200 bytes.

#include <benchmark/benchmark.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/anchor.h"
#include "linecodec/mh_codec.h"
#include "tests/linecodec/text_page.h"

namespace {

constexpr uint32_t kWidth = 1600;
constexpr uint32_t kLines = 1950;
constexpr uint32_t kRowBytes = kWidth / 8;

struct CodedPage {
    TextPage page;
    std::vector<uint8_t> bytes;  // the lines back to back
    std::vector<uint32_t> offset, length;
    std::string one_strip_path, row_strips_path;
    TIFF* one_strip = nullptr;
    TIFF* row_strips = nullptr;
    std::vector<uint8_t> decoded = std::vector<uint8_t>(size_t(kLines) * kRowBytes);
};

TIFF* write_tiff(const std::string& path, const CodedPage& coded, bool one_strip) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) return nullptr;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kLines);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTRLE);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, one_strip ? kLines : 1u);
    if (one_strip) {
        // Each line of this coding is byte-aligned, so the strip is the lines
        // back to back.
        TIFFWriteRawStrip(tif, 0, const_cast<uint8_t*>(coded.bytes.data()), tmsize_t(coded.bytes.size()));
    } else {
        for (uint32_t y = 0; y < kLines; ++y)
            TIFFWriteRawStrip(tif, y, const_cast<uint8_t*>(coded.bytes.data() + coded.offset[y]),
                              tmsize_t(coded.length[y]));
    }
    TIFFClose(tif);
    return TIFFOpen(path.c_str(), "r");  // memory-mapped by default
}

void fail(const char* why) {
    std::fprintf(stderr, "mh_decode_bench: %s\n", why);
    std::exit(1);
}

CodedPage& coded_page() {
    static CodedPage* coded = [] {
        auto* c = new CodedPage;
        c->page = make_text_page(kWidth, kLines, 1950);
        std::vector<uint8_t> line(4096);
        for (uint32_t y = 0; y < kLines; ++y) {
            size_t n = 0;
            if (!mh_encode_line(c->page.row(y), kWidth, line.data(), line.size(), &n)) fail("encode");
            c->offset.push_back(uint32_t(c->bytes.size()));
            c->length.push_back(uint32_t(n));
            c->bytes.insert(c->bytes.end(), line.begin(), line.begin() + long(n));
        }
        const std::string base = "/tmp/mh_decode_bench_" + std::to_string(getpid());
        c->one_strip_path = base + "_strip.tif";
        c->row_strips_path = base + "_rows.tif";
        c->one_strip = write_tiff(c->one_strip_path, *c, true);
        c->row_strips = write_tiff(c->row_strips_path, *c, false);
        if (!c->one_strip || !c->row_strips) fail("cannot write the TIFF files");
        // Both decoders must give the page itself.
        const tmsize_t size = tmsize_t(c->decoded.size());
        if (TIFFReadEncodedStrip(c->one_strip, 0, c->decoded.data(), size) != size ||
            c->decoded != c->page.pixels)
            fail("libtiff does not give the page back");
        std::fill(c->decoded.begin(), c->decoded.end(), 0);
        for (uint32_t y = 0; y < kLines; ++y)
            if (mh_decode_line(c->bytes.data() + c->offset[y], c->length[y],
                               c->decoded.data() + size_t(y) * kRowBytes, kRowBytes) != kWidth)
                fail("a line does not decode to its width");
        if (c->decoded != c->page.pixels) fail("our decoder does not give the page back");
        std::remove(c->one_strip_path.c_str());  // the open mappings stay valid
        std::remove(c->row_strips_path.c_str());
        return c;
    }();
    return *coded;
}

void count_page(benchmark::State& state) {
    const CodedPage& c = coded_page();
    state.SetItemsProcessed(int64_t(state.iterations()) * kLines);
    state.SetBytesProcessed(int64_t(state.iterations()) * kLines * kRowBytes);
    state.counters["per_line"] = benchmark::Counter(
        kLines, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["coded_KB"] = double(c.bytes.size()) / 1024.0;
}

void decode_page(CodedPage& c) {
    for (uint32_t y = 0; y < kLines; ++y)
        benchmark::DoNotOptimize(mh_decode_line(c.bytes.data() + c.offset[y], c.length[y],
                                                c.decoded.data() + size_t(y) * kRowBytes, kRowBytes));
    benchmark::ClobberMemory();
}

void libtiff_decode_page(CodedPage& c) {
    benchmark::DoNotOptimize(TIFFReadEncodedStrip(c.one_strip, 0, c.decoded.data(), tmsize_t(c.decoded.size())));
    benchmark::ClobberMemory();
}

void encode_page(CodedPage& c, std::vector<uint8_t>& out) {
    for (uint32_t y = 0; y < kLines; ++y) {
        size_t n = 0;
        benchmark::DoNotOptimize(mh_encode_line(c.page.row(y), kWidth, out.data(), out.size(), &n));
    }
    benchmark::ClobberMemory();
}

// of_libtiff: the time as a share of libtiff's decoding of the page (one
// strip), both timed alike in alternating rounds of the same run.
void BM_OursDecodePage(benchmark::State& state) {
    CodedPage& c = coded_page();
    for (auto _ : state) decode_page(c);
    const bench_anchor::Pair t =
        bench_anchor::seconds_alike([&c] { decode_page(c); }, 10, [&c] { libtiff_decode_page(c); }, 10);
    bench_anchor::time_share(state, "of_libtiff", t.own, t.anchor);
    count_page(state);
}
BENCHMARK(BM_OursDecodePage);

void BM_LibtiffDecodePageOneStrip(benchmark::State& state) {
    CodedPage& c = coded_page();
    for (auto _ : state) libtiff_decode_page(c);
    count_page(state);
}
BENCHMARK(BM_LibtiffDecodePageOneStrip);

void BM_LibtiffDecodePageRowStrips(benchmark::State& state) {
    CodedPage& c = coded_page();
    for (auto _ : state) {
        for (uint32_t y = 0; y < kLines; ++y)
            benchmark::DoNotOptimize(TIFFReadEncodedStrip(
                c.row_strips, y, c.decoded.data() + size_t(y) * kRowBytes, kRowBytes));
        benchmark::ClobberMemory();
    }
    count_page(state);
}
BENCHMARK(BM_LibtiffDecodePageRowStrips);

// of_decoder: the time as a share of our decoding of the same page, both
// timed alike in alternating rounds of the same run.
void BM_OursEncodePage(benchmark::State& state) {
    CodedPage& c = coded_page();
    std::vector<uint8_t> out(4096);
    for (auto _ : state) encode_page(c, out);
    const bench_anchor::Pair t =
        bench_anchor::seconds_alike([&] { encode_page(c, out); }, 10, [&c] { decode_page(c); }, 10);
    bench_anchor::time_share(state, "of_decoder", t.own, t.anchor);
    count_page(state);
}
BENCHMARK(BM_OursEncodePage);

}  // namespace
