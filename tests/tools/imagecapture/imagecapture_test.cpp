// The built imagecapture: pages through the simulated scanner into image
// files, read back by the viewer's image_load and, record by record, by
// libtiff's decoder; its reports, exit statuses and usage errors; a run in a
// terminal.
#include <fcntl.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imageview/image_file.h"
#include "linecodec/service.h"
#include "tests/support/fake_console.h"
#include "tests/support/paths.h"
#include "tests/support/mh_tiff.h"
#include "tests/support/pty_session.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

const std::string kProgram = binary_path("tools/imagecapture/imagecapture");
const std::string kPrompt = "\r\n\nIMAGE FILENAME: ";

// A test page with what a crop can get wrong: marks just inside and just
// outside the 96-pixel margin and the 1600-pixel width, black rows just
// outside the rows kept, whole black rows inside, and blocks of ink that
// change every few pixels.
struct TestPage {
    uint32_t width = 0;
    uint32_t height = 0;
    Bytes raster;  // P4 rows, bit 7 leftmost

    uint32_t row_bytes() const { return (width + 7) / 8; }
    bool pixel(uint32_t x, uint32_t y) const
    {
        if (x >= width || y >= height) return false;
        return raster[y * row_bytes() + x / 8] >> (7 - x % 8) & 1;
    }
    Bytes pbm() const
    {
        const std::string head = "P4\n# test page\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
        Bytes b(head.begin(), head.end());
        b.insert(b.end(), raster.begin(), raster.end());
        return b;
    }
};

bool test_ink(uint32_t x, uint32_t y)
{
    if (y == 97 || y == 2048) return true;  // rows the capture passes over
    if (y % 50 == 7) return true;
    if (x == 96 || x == 1695) return y % 3 == 0;
    if (x == 95 || x == 1696) return y % 3 != 0;
    uint32_t h = (x / 3) * 2654435761u ^ (y / 2) * 40503u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return (h & 7) == 0;
}

TestPage make_page(uint32_t width, uint32_t height)
{
    TestPage page{width, height, {}};
    page.raster.assign(size_t{page.row_bytes()} * height, 0);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            if (test_ink(x, y)) page.raster[y * page.row_bytes() + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return page;
}

Bytes read_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string read_text(const fs::path& path)
{
    const Bytes b = read_bytes(path);
    return std::string(b.begin(), b.end());
}

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// A scratch folder as the current directory; the program runs in it with
// its input from a pipe.
class ImageCapture : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/imagecapture-test-XXXXXX";
        dir = mkdtemp(pattern);
        old = fs::current_path();
        fs::current_path(dir);
        image_state = ImageState{};
    }
    void TearDown() override
    {
        install_line_codec(nullptr);
        unsetenv("LINE_CODEC");
        if (image_state.handle != kNoHandle) dos_close(image_state.handle);
        image_state = ImageState{};
        fs::current_path(old);
        fs::remove_all(dir);
    }

    // Runs the program with `args`, `input` on stdin, `env` ("NAME=value"
    // set, "NAME" removed) on top of a clean LINE_CODEC and LINE_CODEC_PAGE.
    ProgramRun run(const std::vector<std::string>& args, const std::string& input,
            const std::vector<std::string>& env = {})
    {
        write_bytes(dir / ".in", Bytes(input.begin(), input.end()));
        const pid_t child = fork();
        if (child == 0) {
            unsetenv("LINE_CODEC");
            unsetenv("LINE_CODEC_PAGE");
            for (const std::string& e : env) {
                const size_t eq = e.find('=');
                if (eq == std::string::npos) unsetenv(e.c_str());
                else setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
            }
            const int in = open(".in", O_RDONLY);
            const int out = open(".out", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = open(".err", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (in < 0 || out < 0 || err < 0) _exit(120);
            dup2(in, 0);
            dup2(out, 1);
            dup2(err, 2);
            std::vector<char*> argv{const_cast<char*>(kProgram.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(kProgram.c_str(), argv.data());
            _exit(127);
        }
        ProgramRun r;
        int status = 0;
        if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) r.status = WEXITSTATUS(status);
        r.out = read_text(dir / ".out");
        r.err = read_text(dir / ".err");
        fs::remove(dir / ".in");
        fs::remove(dir / ".out");
        fs::remove(dir / ".err");
        return r;
    }

    fs::path dir;
    fs::path old;
};

std::string captured(const std::string& name, unsigned rows)
{
    return kPrompt + name + "\r\n\nIMAGE CAPTURED: " + std::to_string(rows) + " ROWS, STATUS 1\r\n";
}
std::string unable(const std::string& name, int status)
{
    return kPrompt + name + "\r\n\nUNABLE TO CAPTURE IMAGE, STATUS " + std::to_string(status) + "\r\n";
}

// The records of a captured file: each one's line_info and data, checked
// to follow the header back to back up to the end of the file.
struct Record {
    uint16_t line_info;
    Bytes data;
};
::testing::AssertionResult split_records(const Bytes& file, std::vector<Record>* records)
{
    if (file.size() < 64) return ::testing::AssertionFailure() << "no header";
    size_t at = 64;
    while (at < file.size()) {
        if (file.size() - at < 4) return ::testing::AssertionFailure() << "a part of a prefix at " << at;
        const uint16_t length = static_cast<uint16_t>(file[at] | file[at + 1] << 8);
        const uint16_t info = static_cast<uint16_t>(file[at + 2] | file[at + 3] << 8);
        if (length == 0 || length > 2010 || file.size() - at - 4 < length)
            return ::testing::AssertionFailure() << "a bad record at " << at;
        records->push_back({info, Bytes(file.begin() + static_cast<long>(at + 4),
                                        file.begin() + static_cast<long>(at + 4 + length))});
        at += 4 + length;
    }
    return ::testing::AssertionSuccess();
}

uint16_t word_at(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// The captured file through the viewer: every row, refill after refill,
// against the page. Image row r is page row 98 + r, RowBuffer byte j bit b
// (bit 0 leftmost) page pixel 96 + 8j + b.
void expect_rows_equal_page(const std::string& name, const TestPage& page, uint16_t rows)
{
    unsetenv("LINE_CODEC");
    install_line_codec(nullptr);
    FakeConsole console(name + "\r");
    ASSERT_TRUE(image_load());
    ASSERT_EQ(image_state.header.row_bytes, 200);
    ASSERT_EQ(image_state.header.row_count, rows);
    uint32_t checked = 0;
    for (;;) {
        for (uint16_t r = static_cast<uint16_t>(checked - image_state.rows_dropped); r < image_state.rows_held; ++r) {
            const uint8_t* row = image_row(r);
            const uint32_t y = 98 + checked;
            for (uint32_t x = 0; x < 1600; ++x)
                ASSERT_EQ(row[x / 8] >> (x % 8) & 1, page.pixel(96 + x, y) ? 1 : 0)
                    << "image row " << checked << " pixel " << x;
            ++checked;
        }
        if (image_state.at_end == kAtEnd) break;
        image_state.top_row = 200;
        ASSERT_TRUE(image_refill()) << "after " << checked << " rows";
    }
    EXPECT_EQ(checked, rows);
}

// The same records decoded by libtiff, as the strips of a CCITT RLE image
// of 1600 x rows, against the page.
void expect_libtiff_agrees(const std::vector<Record>& records, const TestPage& page)
{
    const std::string path = "libtiff.tif";
    TIFF* out = open_mh_tiff(path, 1600, static_cast<uint32_t>(records.size()));
    ASSERT_NE(out, nullptr);
    for (uint32_t y = 0; y < records.size(); ++y) {
        Bytes data = records[y].data;
        ASSERT_EQ(TIFFWriteRawStrip(out, y, data.data(), static_cast<tmsize_t>(data.size())),
                  static_cast<tmsize_t>(data.size()));
    }
    TIFFClose(out);

    TIFF* in = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(in, nullptr);
    Bytes row(200);
    for (uint32_t y = 0; y < records.size(); ++y) {
        ASSERT_EQ(TIFFReadEncodedStrip(in, y, row.data(), static_cast<tmsize_t>(row.size())), 200) << y;
        for (uint32_t x = 0; x < 1600; ++x)
            ASSERT_EQ(row[x / 8] >> (7 - x % 8) & 1, page.pixel(96 + x, 98 + y) ? 1 : 0)
                << "libtiff row " << y << " pixel " << x;
    }
    TIFFClose(in);
}

TEST_F(ImageCapture, PageToFileToViewerAndLibtiff)
{
    const TestPage page = make_page(1800, 2100);
    write_bytes("page.pbm", page.pbm());
    const ProgramRun r = run({"page.pbm"}, "round.img\r");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, captured("round.img", 1950));
    EXPECT_EQ(r.err, "");

    const Bytes file = read_bytes("round.img");
    ASSERT_GE(file.size(), 64u);
    const uint16_t want_header[6] = {203, 195, 12, 97, 200, 1950};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(word_at(file, 2 * i), want_header[i]) << "header word " << i;
    for (size_t i = 12; i < 64; ++i) EXPECT_EQ(file[i], 0) << "reserved byte " << i;
    std::vector<Record> records;
    ASSERT_TRUE(split_records(file, &records));
    ASSERT_EQ(records.size(), 1950u);
    for (uint32_t i = 0; i < records.size(); ++i) ASSERT_EQ(records[i].line_info, 98 + i) << "record " << i;

    expect_rows_equal_page("round.img", page, 1950);
    expect_libtiff_agrees(records, page);
}

// A page that ends before the capture does, narrower than the window: the
// service's end of page closes the file with the rows written.
TEST_F(ImageCapture, AShortNarrowPage)
{
    const TestPage page = make_page(1000, 1000);
    write_bytes("short.pbm", page.pbm());
    const ProgramRun r = run({}, "short.img\r", {"LINE_CODEC_PAGE=short.pbm"});
    EXPECT_EQ(r.status, 0);
    // Page rows 0 to 999: row 0 starts the capture, lines 0 to 998 are page
    // rows 1 to 999, the end of page comes as line 999: 999 - 97 rows.
    EXPECT_EQ(r.out, captured("short.img", 902));
    const Bytes file = read_bytes("short.img");
    ASSERT_GE(file.size(), 64u);
    EXPECT_EQ(word_at(file, 10), 902);
    std::vector<Record> records;
    ASSERT_TRUE(split_records(file, &records));
    EXPECT_EQ(records.size(), 902u);
    expect_rows_equal_page("short.img", page, 902);
}

TEST_F(ImageCapture, TheBundledSampleIsTheCaptureOfItsPage)
{
    const ProgramRun r = run({source_path("samples/letter.pbm")}, "letter.img\r");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, captured("letter.img", 1950));
    EXPECT_TRUE(read_bytes("letter.img") == read_bytes(source_path("samples/letter.img")))
        << "samples/letter.img is not what imagecapture makes of samples/letter.pbm";
}

// Failures: the status on the console, exit status 1, and what is on disk.
TEST_F(ImageCapture, FailedCaptures)
{
    write_bytes("page.pbm", make_page(1700, 300).pbm());
    write_bytes("bad.pbm", Bytes{'P', '4', '\n', '8', ' ', '8', '\n', 0});  // raster short
    write_bytes("kept.img", Bytes(10, 0x11));
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string input;
        std::string out;
    };
    const Case cases[] = {
        {"a page that is no PBM", {"bad.pbm"}, "kept.img\r", "\r\n\nUNABLE TO CAPTURE IMAGE, STATUS -2\r\n"},
        {"a file that cannot be made", {"page.pbm"}, "none/x.img\r", unable("none/x.img", 1)},
        {"a full device", {"page.pbm"}, "/dev/full\r", unable("/dev/full", 1)},
        {"no name: the input ends", {"page.pbm"}, "", kPrompt + "\r\n\nNO FILE NAME, NOTHING CAPTURED\r\n"},
        {"no name: the input ends in it", {"page.pbm"}, "kep", kPrompt + "kep\r\n\nNO FILE NAME, NOTHING CAPTURED\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun r = run(c.args, c.input);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_TRUE(read_bytes("kept.img") == Bytes(10, 0x11));
        EXPECT_FALSE(fs::exists("none"));
        EXPECT_FALSE(fs::exists("kep"));
    }
}

TEST_F(ImageCapture, UsageErrors)
{
    write_bytes("page.pbm", make_page(1700, 300).pbm());
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string err_start;
        size_t lines;  // a usage error (status 2) adds the --help hint
    };
    const Case cases[] = {
        {"no page", {}, {}, "imagecapture: no page", 2},
        {"an empty LINE_CODEC_PAGE", {}, {"LINE_CODEC_PAGE="}, "imagecapture: no page", 2},
        {"two pages", {"page.pbm", "page.pbm"}, {}, "imagecapture: one page at most", 2},
        {"an unknown option", {"-x", "page.pbm"}, {}, "imagecapture: unknown option", 2},
        {"the service off", {"page.pbm"}, {"LINE_CODEC=off"}, "imagecapture: the line codec service is off", 1},
        {"a missing page", {"missing.pbm"}, {}, "imagecapture: missing.pbm: No such file", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun r = run(c.args, "x.img\r", c.env);
        EXPECT_EQ(r.status, c.lines == 2 ? 2 : 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind(c.err_start, 0), 0u) << r.err;
        EXPECT_EQ(static_cast<size_t>(std::count(r.err.begin(), r.err.end(), '\n')), c.lines) << r.err;
        EXPECT_FALSE(fs::exists("x.img"));
    }
    const ProgramRun help = run({"--help"}, "");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: imagecapture [PAGE.pbm]\n", 0), 0u);
}

// In a terminal: the name typed and corrected with Backspace, the report,
// the terminal as it was; Control-C at the prompt ends with 130 and no file.
TEST_F(ImageCapture, InATerminal)
{
    write_bytes("page.pbm", make_page(1700, 2100).pbm());
    {
        PtySession session;
        ASSERT_TRUE(session.start({.program = kProgram, .args = {"page.pbm"}, .env = {"LANG=C.UTF-8", "LINE_CODEC"},
                                   .directory = dir.string()}));
        ASSERT_TRUE(session.wait_for("IMAGE FILENAME: "));
        session.send("tty.imx\x7fg\r");
        EXPECT_TRUE(session.wait_for("IMAGE CAPTURED: 1950 ROWS, STATUS 1\r\n"));
        EXPECT_EQ(session.wait_exit(), 0);
        EXPECT_TRUE(session.settings_restored());
        EXPECT_TRUE(fs::exists("tty.img"));
    }
    {
        PtySession session;
        ASSERT_TRUE(session.start({.program = kProgram, .args = {"page.pbm"}, .env = {"LANG=C.UTF-8", "LINE_CODEC"},
                                   .directory = dir.string()}));
        ASSERT_TRUE(session.wait_for("IMAGE FILENAME: "));
        session.send("brk\x03");
        EXPECT_EQ(session.wait_exit(), 130);
        EXPECT_TRUE(session.settings_restored());
        EXPECT_FALSE(fs::exists("brk"));
    }
}

}  // namespace
