// A 1700 x 2200 page (letter size at 200 dpi), PBM to a coded image file
// and back, against libtiff's tiffcp recoding the same page to one-
// dimensional fax coding and back, in the same run. Both sides run as
// programs (start-up included), and our side also in process; each figure
// is also given as a share of its anchor's time in the same run (of_...).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tiffio.h>
#include <vector>

#include "bench/anchor.h"
#include "tools/imageio/bitmap.h"
#include "tools/imageio/image_file_io.h"
#include "tools/imageio/output_file.h"
#include "tools/imageio/page_reader.h"
#include "tools/imageio/pnm.h"
#include "tools/imageio/tiff_io.h"

extern char** environ;

namespace {

// Text-like: bands of 30-row lines every 50 rows, characters of strokes
// in 20-pixel cells, margins white (about 120 colour changes a text row).
Bitmap text_page()
{
    Bitmap page(1700, 2200);
    uint32_t state = 12345;
    auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    for (uint32_t band = 150; band + 30 < 2050; band += 50)
        for (uint32_t cell = 100; cell + 20 < 1600; cell += 20) {
            if ((next() >> 28) == 0) continue;  // a space
            const uint32_t strokes = 1 + (next() >> 30);
            for (uint32_t s = 0; s < strokes; ++s) {
                const uint32_t x0 = cell + 2 + (next() >> 28);
                const uint32_t top = band + (next() >> 29), bottom = band + 22 + (next() >> 29);
                for (uint32_t y = top; y < bottom; ++y)
                    for (uint32_t x = x0; x < x0 + 3; ++x) page.set_ink(x, y);
            }
            const uint32_t bar = band + (next() >> 27);
            for (uint32_t x = cell + 2; x < cell + 16; ++x) page.set_ink(x, bar);
        }
    return page;
}

struct BenchFiles {
    std::string dir;
    std::string pbm, tif;
    BenchFiles()
    {
        std::string name = (std::filesystem::temp_directory_path() / "imageconvert-bench-XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) std::abort();
        dir = name;
        pbm = dir + "/page.pbm";
        tif = dir + "/page.tif";
        const Bitmap page = text_page();
        std::string error;
        OutputFile out;
        if (!out.open(pbm, &error) || !write_pbm(page, out.stream(), &error) || !out.commit(&error) ||
            !write_tiff(page, tif, false, &error)) {
            std::fprintf(stderr, "bench setup: %s\n", error.c_str());
            std::abort();
        }
    }
    ~BenchFiles() { std::filesystem::remove_all(dir); }
    std::string at(const char* name) const { return dir + "/" + name; }
};

BenchFiles& files()
{
    static BenchFiles f;
    return f;
}

// Runs a program to its end with its output thrown away; its exit status.
int run_program(const std::vector<std::string>& words)
{
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ours_to_image_file()
{
    const BenchFiles& f = files();
    return run_program({IMAGECONVERT_PROGRAM, f.pbm, f.at("page.img")}) == 0;
}

bool tiffcp_to_fax()
{
    const BenchFiles& f = files();
    return run_program({"tiffcp", "-c", "g3:1d", f.tif, f.at("coded.tif")}) == 0;
}

bool ours_round_trip()
{
    const BenchFiles& f = files();
    return ours_to_image_file() && run_program({IMAGECONVERT_PROGRAM, f.at("page.img"), f.at("back.pbm")}) == 0;
}

bool tiffcp_round_trip()
{
    const BenchFiles& f = files();
    return tiffcp_to_fax() && run_program({"tiffcp", "-c", "none", f.at("coded.tif"), f.at("back.tif")}) == 0;
}

// A step as a program against the anchor step: of_X is the step's time as a
// share of the anchor's, both timed alike in alternating rounds of the same
// run.
void program_against(benchmark::State& state, bool (*step)(), bool (*anchor)(), const char* counter)
{
    if (!anchor()) {
        state.SkipWithError("tiffcp failed or is not installed (libtiff-tools)");
        return;
    }
    for (auto _ : state) {
        if (!step()) {
            state.SkipWithError("imageconvert failed");
            return;
        }
    }
    const bench_anchor::Pair t = bench_anchor::seconds_alike(step, 10, anchor, 10);
    bench_anchor::time_share(state, counter, t.own, t.anchor);
}

// PBM to a coded image file, against tiffcp -c g3:1d from the uncompressed
// TIFF of the page: one program each, one thread each (a page of 2200 rows
// codes on one thread).
void BM_ImageconvertToImageFile(benchmark::State& state)
{
    program_against(state, ours_to_image_file, tiffcp_to_fax, "of_tiffcp");
}
BENCHMARK(BM_ImageconvertToImageFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// There and back: the page coded and decoded again, by two runs of each.
void BM_ImageconvertProgram(benchmark::State& state)
{
    program_against(state, ours_round_trip, tiffcp_round_trip, "of_tiffcp");
}
BENCHMARK(BM_ImageconvertProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TiffcpFaxProgram(benchmark::State& state)
{
    for (auto _ : state) {
        if (!tiffcp_round_trip()) {
            state.SkipWithError("tiffcp failed or is not installed (libtiff-tools)");
            return;
        }
    }
}
BENCHMARK(BM_TiffcpFaxProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same two conversions as library calls, without process start-up.
bool convert_in_process(std::string* error)
{
    const BenchFiles& f = files();
    const std::string img = f.at("inproc.img"), back = f.at("inproc.pbm");
    Bitmap page;
    OutputFile out;
    bool ok = read_page(f.pbm, &page, 128, error) && out.open(img, error) &&
              write_image_file(page, true, out.stream(), error) && out.commit(error);
    OutputFile out2;
    return ok && read_page(img, &page, 128, error) && out2.open(back, error) &&
           write_pbm(page, out2.stream(), error) && out2.commit(error);
}

bool libtiff_in_process();

// of_libtiff: the time as a share of the same two steps as libtiff calls,
// both on one thread, timed alike in alternating rounds of the same run.
void BM_ConvertInProcess(benchmark::State& state)
{
    if (!libtiff_in_process()) return state.SkipWithError("libtiff copy failed");
    std::string error;
    for (auto _ : state) {
        if (!convert_in_process(&error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    const bench_anchor::Pair t =
        bench_anchor::seconds_alike([&error] { convert_in_process(&error); }, 10, libtiff_in_process, 10);
    bench_anchor::time_share(state, "of_libtiff", t.own, t.anchor);
}
BENCHMARK(BM_ConvertInProcess)->Unit(benchmark::kMillisecond);

// What tiffcp does for the same two steps, as libtiff calls in process:
// scanlines from the uncompressed page coded to one-dimensional fax coding
// in a file, then that file decoded to an uncompressed one.
bool libtiff_copy(const std::string& from, const std::string& to, uint16_t compression)
{
    TIFF* in = TIFFOpen(from.c_str(), "r");
    if (in == nullptr) return false;
    TIFF* out = TIFFOpen(to.c_str(), "w");
    if (out == nullptr) {
        TIFFClose(in);
        return false;
    }
    uint32_t width = 0, height = 0;
    TIFFGetField(in, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(in, TIFFTAG_IMAGELENGTH, &height);
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(out, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(out, 0));
    std::vector<uint8_t> row(TIFFScanlineSize(in));
    bool ok = true;
    for (uint32_t y = 0; ok && y < height; ++y)
        ok = TIFFReadScanline(in, row.data(), y, 0) >= 0 && TIFFWriteScanline(out, row.data(), y, 0) >= 0;
    TIFFClose(out);
    TIFFClose(in);
    return ok;
}

bool libtiff_in_process()
{
    const BenchFiles& f = files();
    return libtiff_copy(f.tif, f.at("inproc-coded.tif"), COMPRESSION_CCITTFAX3) &&
           libtiff_copy(f.at("inproc-coded.tif"), f.at("inproc-back.tif"), COMPRESSION_NONE);
}

void BM_LibtiffInProcess(benchmark::State& state)
{
    for (auto _ : state) {
        if (!libtiff_in_process()) {
            state.SkipWithError("libtiff copy failed");
            return;
        }
    }
}
BENCHMARK(BM_LibtiffInProcess)->Unit(benchmark::kMillisecond);

}  // namespace
