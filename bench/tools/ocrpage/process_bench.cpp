// ocrpage as a whole process against tesseract, program against program on
// one core: the benchmark pins itself to the core it runs on, and every
// program it starts runs there. A page is read by the built ocrpage, then,
// in the same run, by tesseract 5 with its English data (OMP_THREAD_LIMIT=1,
// the best of a few runs); "ratio" is tesseract's time over ocrpage's.
// The pieces of a run: starting the program (BM_process_start, which reads
// nothing), preparing the font and reading the page in one process
// (BM_prepare_font, BM_read_in_process). OCRPAGE_PROGRAM names another
// build of ocrpage to run instead (a kept copy, to compare).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "ocr/ocr.h"
#include "tools/imageio/page_image.h"
#include "tools/ocrpage/page_pipeline.h"
#include "tools/ocrpage/page_reading.h"
#include "tools/ocrpage/reading_font.h"
#include "tools/ocrpage/text_output.h"

extern char** environ;

namespace {

const std::string kProgram =
    getenv("OCRPAGE_PROGRAM") != nullptr ? getenv("OCRPAGE_PROGRAM") : std::string(OCRWORK_BINARY_DIR) + "/tools/ocrpage/ocrpage";
const std::string kFont = std::string(OCRWORK_SOURCE_DIR) + "/samples/ocr-b.fnt";
const char* const kPages[] = {"samples/page-ocrb.png", "samples/travel-invoice.png"};

std::string page_path(int i) { return std::string(OCRWORK_SOURCE_DIR) + "/" + kPages[i]; }

// Every program started from here runs on the core the benchmark started on.
void pin_to_one_core()
{
    static const bool pinned = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(sched_getcpu(), &set);
        return sched_setaffinity(0, sizeof set, &set) == 0;
    }();
    (void)pinned;
}

// The wall time of one run of the program in seconds, its output thrown
// away; negative when it could not be run or failed.
double run_seconds(const std::vector<std::string>& args, const std::vector<std::string>& env_extra = {})
{
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env_strings(env_extra);
    for (char** e = environ; *e != nullptr; ++e) env_strings.push_back(*e);
    std::vector<char*> envp;
    for (const std::string& e : env_strings) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took : -1;
}

// The best of `runs` runs of tesseract on the page, or a negative time when
// it is not installed.
double tesseract_seconds(const std::string& page, int runs)
{
    if (access("/usr/bin/tesseract", X_OK) != 0) return -1;
    double best = -1;
    for (int i = 0; i < runs; ++i) {
        const double t = run_seconds({"/usr/bin/tesseract", page, "stdout", "-l", "eng", "--psm", "6"},
                                     {"OMP_THREAD_LIMIT=1"});
        if (t < 0) return -1;
        best = best < 0 ? t : std::min(best, t);
    }
    return best;
}

void BM_process_read(benchmark::State& state)
{
    pin_to_one_core();
    const std::string page = page_path(static_cast<int>(state.range(0)));
    state.SetLabel(kPages[state.range(0)]);
    double best = -1;
    for (auto _ : state) {
        const double t = run_seconds({kProgram, kFont, page});
        if (t < 0) {
            state.SkipWithError("ocrpage cannot be run");
            return;
        }
        state.SetIterationTime(t);
        best = best < 0 ? t : std::min(best, t);
    }
    state.counters["best_ms"] = best * 1e3;
    const double theirs = tesseract_seconds(page, 3);
    if (theirs < 0) return;
    state.counters["tesseract_ms"] = theirs * 1e3;
    state.counters["ratio"] = theirs / best;
}
BENCHMARK(BM_process_read)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_process_start(benchmark::State& state)
{
    pin_to_one_core();
    for (auto _ : state) {
        const double t = run_seconds({kProgram, "--version"});
        if (t < 0) {
            state.SkipWithError("ocrpage cannot be run");
            return;
        }
        state.SetIterationTime(t);
    }
}
BENCHMARK(BM_process_start)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_prepare_font(benchmark::State& state)
{
    FontGeometry geometry;
    std::string error;
    for (auto _ : state) {
        if (!prepare_reading_font(kFont, {}, &geometry, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(geometry);
    }
}
BENCHMARK(BM_prepare_font)->Unit(benchmark::kMillisecond);

// The page decoded and read as ocrpage reads it, the font prepared each
// time as a run prepares it: the process less its start.
void BM_read_in_process(benchmark::State& state)
{
    const std::string page = page_path(static_cast<int>(state.range(0)));
    state.SetLabel(kPages[state.range(0)]);
    static PageImage image;
    static PageReading reading;
    std::string error;
    PipelineOptions options;
    options.read.reject_above = 40;
    for (auto _ : state) {
        std::vector<FontUsed> fonts{{kFont, {}}};
        PageNotes notes;
        if (!read_page_image(page, ImageRows::detect, &image, nullptr, nullptr, &error) ||
            !read_page_image_with(image, &fonts, options, &reading, &notes, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(reading_text(reading, "\xEF\xBF\xBD"));
    }
}
BENCHMARK(BM_read_in_process)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
