// textpage: sets a UTF-8 text in a real font as a bi-level page image.
#include <getopt.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <vector>

#include "text/utf8.h"
#include "cli/cli.h"
#include "tools/fonts/font_face.h"
#include "tools/imageio/output_file.h"
#include "tools/imageio/page_limits.h"
#include "tools/imageio/png_io.h"
#include "tools/imageio/pnm.h"
#include "tools/textpage/text_render.h"

namespace {

// The defaults printed here are set elsewhere: 10 points, 300 dpi and the unset margin in main,
// line spacing 1.25 in TextPageLayout. Change them together.
constexpr const char* kUsage =
    "Usage: textpage [options] FACE TEXT [FACE TEXT ...] -o PAGE\n"
    "Sets the UTF-8 text in file TEXT (\"-\": standard input) in the font file FACE\n"
    "(TrueType, OpenType, BDF, PCF) and writes it as a bi-level page: PNG when PAGE\n"
    "ends in .png, else PBM (\"-\": standard output, PBM). More pairs set more\n"
    "blocks of text, each in its own face, one under the other with a blank line\n"
    "between them.\n"
    "  -o, --output PAGE      the page to write\n"
    "  -s, --size PX          the em square in pixels\n"
    "  -p, --points PT        the type size in points (default 10) at --dpi\n"
    "  -d, --dpi DPI          the page's resolution (default 300)\n"
    "  -m, --margin PX        blank pixels on every side (default: the pixel size)\n"
    "  -l, --line-spacing F   line height as a multiple of the pixel size (default 1.25)\n"
    "  -h, --help             this text\n"
    "      --version          the version\n"
    "A TEXT of nothing but white space is refused: it would set a blank page.\n";

constexpr const char* kTool = "textpage";

int fail(const std::string& message)
{
    return failure(kTool, message);
}

// Passes on the usage error's exit status, so a case in main can report and return in one
// statement.
int bad_number(const char* option, const char* value, const char* range)
{
    return usage_error(kTool, std::string(option) + " needs a number from " + range + ", not '" + value + "'");
}

// Only white space would set a page with no ink on it.
bool blank(const std::u32string& text)
{
    // The range from tab to carriage return also takes in line feed, vertical tab and form feed.
    // An empty text counts as blank too, since all_of holds for no characters.
    return std::all_of(text.begin(), text.end(), [](char32_t c) { return c == U' ' || (c >= U'\t' && c <= U'\r'); });
}

// Appends to the text in chunks until fread gives nothing. That happens at the end of the input
// and on an error alike, so ferror has to tell them apart.
bool read_all(const std::string& path, std::string* text, std::string* error)
{
    FILE* in = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        *error = system_reason(path, errno);
        return false;
    }
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) text->append(buffer, got);
    const bool ok = !std::ferror(in);
    // Kept before fclose, which may change errno.
    const int cause = errno;
    if (in != stdin) std::fclose(in);
    if (!ok) *error = system_reason(path == "-" ? "standard input" : path, cause);
    return ok;
}

bool number(const char* text, double low, double high, double* value)
{
    char* end = nullptr;
    *value = std::strtod(text, &end);
    // The whole argument must be a number: "12px" stops short of its end and "" converts nothing,
    // so both are refused. A NaN fails the range comparisons.
    return end != text && *end == '\0' && *value >= low && *value <= high;
}

bool ends_with(const std::string& s, const std::string& tail)
{
    // The length test comes first, because the unsigned subtraction would wrap for a string
    // shorter than the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// Checks the whole command line before any font or text is read, sets each pair as a block of its
// own, then stacks the blocks on one page. The output is opened only once that page is complete,
// so a bad font or text ends the run before then.
int main(int argc, char** argv)
{
    static const option options[] = {
        {"output", required_argument, nullptr, 'o'}, {"size", required_argument, nullptr, 's'},
        {"points", required_argument, nullptr, 'p'}, {"dpi", required_argument, nullptr, 'd'},
        {"margin", required_argument, nullptr, 'm'}, {"line-spacing", required_argument, nullptr, 'l'},
        {"help", no_argument, nullptr, 'h'},         {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0}};
    std::string output;
    // Size 0 and margin -1 mean "not given". Neither can come from the command line, as --size
    // starts at 1 and --margin at 0.
    double size = 0, points = 10, dpi = 300, margin = -1;
    TextPageLayout layout;
    int c;
    // Silences getopt's own messages. With the leading colon in the option string, a missing
    // argument comes back as ':' and an unknown option as '?', and both reach the default case.
    opterr = 0;
    while ((c = getopt_long(argc, argv, ":o:s:p:d:m:l:h", options, nullptr)) != -1) {
        switch (c) {
        case 'o': output = optarg; break;
        case 's': if (!number(optarg, 1, 1000, &size)) return bad_number("--size", optarg, "1 to 1000"); break;
        case 'p': if (!number(optarg, 0.5, 500, &points)) return bad_number("--points", optarg, "0.5 to 500"); break;
        case 'd': if (!number(optarg, 10, 4800, &dpi)) return bad_number("--dpi", optarg, "10 to 4800"); break;
        case 'm': if (!number(optarg, 0, 10000, &margin)) return bad_number("--margin", optarg, "0 to 10000"); break;
        case 'l': if (!number(optarg, 0.5, 10, &layout.line_spacing)) return bad_number("--line-spacing", optarg, "0.5 to 10"); break;
        case 'h': return print_help(kTool, kUsage) ? 0 : kExitFailure;
        case 'V': return print_version(kTool) ? 0 : kExitFailure;
        default: return usage_error(kTool, option_problem(c, argv));
        }
    }
    const int operands = argc - optind;
    if (operands < 2) return usage_error(kTool, "needs a FACE and its TEXT");
    if (operands % 2 != 0) return usage_error(kTool, "a FACE without its TEXT: '" + std::string(argv[argc - 1]) + "'");
    if (output.empty()) return usage_error(kTool, "needs -o PAGE");
    // A given --size wins over --points and --dpi, and its fraction is dropped: 12.7 sets 12
    // pixels.
    const unsigned pixel_size = size > 0 ? static_cast<unsigned>(size) : pixel_size_for(points, dpi);
    const int edge = margin < 0 ? static_cast<int>(pixel_size) : static_cast<int>(margin);
    // The blank line between two blocks, cut to whole pixels: 42 pixels at 1.25 give 52.
    const int gap = static_cast<int>(pixel_size * layout.line_spacing);
    // Blocks are rendered without margins, because the edge is added once around the whole stack.
    // A margin here would also widen the gaps between blocks.
    layout.margin = 0;

    std::string error;
    std::vector<Bitmap> blocks;
    for (int i = optind; i < argc; i += 2) {
        std::string bytes;
        std::u32string text;
        FontFace face;
        if (!face.open(argv[i], pixel_size, &error)) return fail(error);
        if (!read_all(argv[i + 1], &bytes, &error)) return fail(error);
        const std::string shown = std::string(argv[i + 1]) == "-" ? "standard input" : argv[i + 1];
        if (!from_utf8(bytes, &text, &error)) return fail(shown + ": " + error);
        if (blank(text)) return fail(shown + ": the text is empty; there is nothing to set");
        while (!text.empty() && text.back() == U'\n') text.pop_back();
        blocks.emplace_back();
        if (!render_text_page(face, text, layout, &blocks.back(), &error)) return fail(error);
    }
    // Summed in 64 bits so that adding up blocks and margins does not wrap before the size check.
    // The page is as wide as its widest block.
    uint64_t width = 0, height = 0;
    for (const Bitmap& b : blocks) {
        width = std::max<uint64_t>(width, b.width);
        height += b.height;
    }
    // One gap fewer than there are blocks. At least one pair was required above, so the
    // subtraction cannot wrap.
    height += uint64_t{static_cast<uint32_t>(gap)} * (blocks.size() - 1);
    width += 2 * uint64_t{static_cast<uint32_t>(edge)};
    height += 2 * uint64_t{static_cast<uint32_t>(edge)};
    // Each block passed this check alone, but their sum with gaps and margins may not. It must
    // come before the narrowing to 32 bits below.
    if (!page_size_ok(width, height, &error)) return fail("the page would be too large: " + error);
    Bitmap page(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    // The page row where the next block starts. With an edge of 42, a first block 53 high and a
    // gap of 52, the second starts at row 147.
    uint32_t top = static_cast<uint32_t>(edge);
    for (const Bitmap& b : blocks) {
        for (uint32_t y = 0; y < b.height; ++y)
            for (uint32_t x = 0; x < b.width; ++x)
                if (b.ink(x, y)) page.set_ink(x + static_cast<uint32_t>(edge), y + top);
        top += b.height + static_cast<uint32_t>(gap);
    }
    // The match is case-sensitive, so "page.PNG" is written as PBM.
    const bool png = output != "-" && ends_with(output, ".png");
    const auto write = [&](FILE* f) { return png ? write_png(page, f, &error) : write_pbm(page, f, &error); };
    OutputFile out;
    if (!out.open(output, &error)) return fail(error);
    if (!write(out.stream())) return fail((output == "-" ? std::string("standard output") : output) + ": " + error);
    // Reached only after a complete write, since a failed one returns above.
    if (!out.commit(&error)) return fail(error);
    return 0;
}
