// What one accepted key costs the viewer: the redraw through the real
// terminal console (bytes and write calls that reach the screen), and the
// reading of the bundled sample page, coded and raw.
//
// The screen is pointed at /dev/null for the redraws; the write calls are
// counted by this program's own writev and write, which the console's calls
// resolve to (they then go to the kernel directly).
//
// Measured (AMD EPYC VM, RelWithDebInfo): a redraw is 1 write of 2050 bytes
// (3 for the cursor home, 1999 characters, 24 row breaks of the 80-column
// wrap), ~23 us a key, most of it the 1999 one-character console calls;
// reading the whole 1200-row page takes ~2.5 ms coded (two file reads and a
// decode a row), ~25 us raw.
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include <benchmark/benchmark.h>

#include "imageview/image_file.h"
#include "imageview/view.h"
#include "linecodec/service.h"
#include "platform/console_port.h"

namespace {

struct ScreenWrites {
    bool counting = false;
    long calls = 0;
    long bytes = 0;
} screen_writes;

void count(int fd, ssize_t put)
{
    if (!screen_writes.counting || fd != STDOUT_FILENO) return;
    ++screen_writes.calls;
    if (put > 0) screen_writes.bytes += put;
}

}  // namespace

extern "C" ssize_t writev(int fd, const iovec* parts, int count_of_parts)
{
    const ssize_t put = syscall(SYS_writev, fd, parts, count_of_parts);
    count(fd, put);
    return put;
}

extern "C" ssize_t write(int fd, const void* bytes, size_t size)
{
    const ssize_t put = syscall(SYS_write, fd, bytes, size);
    count(fd, put);
    return put;
}

namespace {

// A window of sparse ink, as a text page gives: one byte in five inked.
void fill_page()
{
    image_state = ImageState{};
    image_state.header.row_bytes = 200;
    image_state.header.row_count = 204;
    image_state.capacity = 204;
    image_state.rows_held = 204;
    uint32_t seed = 12345;
    for (uint32_t i = 0; i < 204 * 200; ++i) {
        seed = seed * 1103515245u + 12345u;
        image_state.row_buffer[i] = (seed >> 16) % 5 == 0 ? static_cast<uint8_t>(seed >> 8) : 0;
    }
}

// One accepted key: the frame, then the flush that the next key read makes.
void BM_Redraw(benchmark::State& state)
{
    fill_page();
    const int saved = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    ConsolePort& console = console_port();
    console.flush();

    screen_writes = ScreenWrites{true, 0, 0};
    long keys = 0;
    for (auto _ : state) {
        image_state.left_byte = static_cast<uint16_t>(keys % 3 * 3);
        show_screen();
        console.flush();
        ++keys;
    }
    screen_writes.counting = false;

    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(null);
    state.counters["writes_per_key"] = static_cast<double>(screen_writes.calls) / keys;
    state.counters["bytes_per_key"] = static_cast<double>(screen_writes.bytes) / keys;
}
BENCHMARK(BM_Redraw);

// The whole sample page read into the row buffer, refill after refill.
void read_sample(benchmark::State& state, const char* name, bool coded)
{
    if (coded) {
        unsetenv("LINE_CODEC");
    } else {
        setenv("LINE_CODEC", "off", 1);
    }
    char here[4096];
    if (getcwd(here, sizeof here) == nullptr || chdir(OCRWORK_SOURCE_DIR "/samples") != 0) {
        state.SkipWithError("no samples folder");
        return;
    }
    image_state = ImageState{};
    std::strcpy(image_state.file_name, name);
    long rows = 0;
    for (auto _ : state) {
        if (!image_open_file()) {
            state.SkipWithError("sample page not found");
            break;
        }
        rows += image_state.rows_held;
        while (image_state.at_end == 0) {
            image_state.top_row = image_state.capacity;
            if (!image_refill()) {
                state.SkipWithError("refill failed");
                break;
            }
            rows += image_state.rows_held;
        }
    }
    if (chdir(here) != 0) state.SkipWithError("cannot go back to the working folder");
    state.counters["rows"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
    unsetenv("LINE_CODEC");
}

void BM_ReadSampleCoded(benchmark::State& state) { read_sample(state, "page.img", true); }
void BM_ReadSampleRaw(benchmark::State& state) { read_sample(state, "page.raw", false); }
BENCHMARK(BM_ReadSampleCoded)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadSampleRaw)->Unit(benchmark::kMicrosecond);

}  // namespace
