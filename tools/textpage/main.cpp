// textpage: sets a UTF-8 text in a real font as a bi-level page image.
#include <getopt.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <vector>

#include "text/utf8.h"
#include "tools/fonts/font_face.h"
#include "tools/imageio/output_file.h"
#include "tools/imageio/page_limits.h"
#include "tools/imageio/png_io.h"
#include "tools/imageio/pnm.h"
#include "tools/textpage/text_render.h"

namespace {

constexpr const char* kUsage =
    "usage: textpage [options] FACE TEXT [FACE TEXT ...] -o PAGE\n"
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
    "  -h, --help             this text\n";

int fail(const std::string& message)
{
    std::fprintf(stderr, "textpage: %s\n", message.c_str());
    return 1;
}

bool read_all(const std::string& path, std::string* text, std::string* error)
{
    FILE* in = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        *error = "cannot open " + path;
        return false;
    }
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) text->append(buffer, got);
    const bool ok = !std::ferror(in);
    if (in != stdin) std::fclose(in);
    if (!ok) *error = "cannot read " + path;
    return ok;
}

bool number(const char* text, double low, double high, double* value)
{
    char* end = nullptr;
    *value = std::strtod(text, &end);
    return end != text && *end == '\0' && *value >= low && *value <= high;
}

bool ends_with(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    static const option options[] = {
        {"output", required_argument, nullptr, 'o'}, {"size", required_argument, nullptr, 's'},
        {"points", required_argument, nullptr, 'p'}, {"dpi", required_argument, nullptr, 'd'},
        {"margin", required_argument, nullptr, 'm'}, {"line-spacing", required_argument, nullptr, 'l'},
        {"help", no_argument, nullptr, 'h'},         {nullptr, 0, nullptr, 0}};
    std::string output;
    double size = 0, points = 10, dpi = 300, margin = -1;
    TextPageLayout layout;
    int c;
    while ((c = getopt_long(argc, argv, "o:s:p:d:m:l:h", options, nullptr)) != -1) {
        switch (c) {
        case 'o': output = optarg; break;
        case 's': if (!number(optarg, 1, 1000, &size)) return fail("bad --size " + std::string(optarg)); break;
        case 'p': if (!number(optarg, 0.5, 500, &points)) return fail("bad --points " + std::string(optarg)); break;
        case 'd': if (!number(optarg, 10, 4800, &dpi)) return fail("bad --dpi " + std::string(optarg)); break;
        case 'm': if (!number(optarg, 0, 10000, &margin)) return fail("bad --margin " + std::string(optarg)); break;
        case 'l': if (!number(optarg, 0.5, 10, &layout.line_spacing)) return fail("bad --line-spacing " + std::string(optarg)); break;
        case 'h': std::fputs(kUsage, stdout); return 0;
        default: std::fputs(kUsage, stderr); return 2;
        }
    }
    const int operands = argc - optind;
    if (operands < 2 || operands % 2 != 0 || output.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const unsigned pixel_size = size > 0 ? static_cast<unsigned>(size) : pixel_size_for(points, dpi);
    const int edge = margin < 0 ? static_cast<int>(pixel_size) : static_cast<int>(margin);
    const int gap = static_cast<int>(pixel_size * layout.line_spacing);
    layout.margin = 0;

    std::string error;
    std::vector<Bitmap> blocks;
    for (int i = optind; i < argc; i += 2) {
        std::string bytes;
        std::u32string text;
        FontFace face;
        if (!face.open(argv[i], pixel_size, &error)) return fail(error);
        if (!read_all(argv[i + 1], &bytes, &error)) return fail(error);
        if (!from_utf8(bytes, &text, &error)) return fail(std::string(argv[i + 1]) + ": " + error);
        while (!text.empty() && text.back() == U'\n') text.pop_back();
        blocks.emplace_back();
        if (!render_text_page(face, text, layout, &blocks.back(), &error)) return fail(error);
    }
    uint64_t width = 0, height = 0;
    for (const Bitmap& b : blocks) {
        width = std::max<uint64_t>(width, b.width);
        height += b.height;
    }
    height += uint64_t{static_cast<uint32_t>(gap)} * (blocks.size() - 1);
    width += 2 * uint64_t{static_cast<uint32_t>(edge)};
    height += 2 * uint64_t{static_cast<uint32_t>(edge)};
    if (!page_size_ok(width, height, &error)) return fail("the page would be too large: " + error);
    Bitmap page(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    uint32_t top = static_cast<uint32_t>(edge);
    for (const Bitmap& b : blocks) {
        for (uint32_t y = 0; y < b.height; ++y)
            for (uint32_t x = 0; x < b.width; ++x)
                if (b.ink(x, y)) page.set_ink(x + static_cast<uint32_t>(edge), y + top);
        top += b.height + static_cast<uint32_t>(gap);
    }
    const bool png = output != "-" && ends_with(output, ".png");
    const auto write = [&](FILE* f) { return png ? write_png(page, f, &error) : write_pbm(page, f, &error); };
    OutputFile out;
    if (!out.open(output, &error)) return fail(error);
    if (!write(out.stream())) return fail(error);
    if (!out.commit(&error)) return fail(error);
    return 0;
}
