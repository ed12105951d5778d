// fontbuild: real fonts into the engine's font files, and font files into
// sheets to look at.
#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ocr/engine.h"
#include "cli/cli.h"
#include "tools/fontbuild/font_builder.h"
#include "tools/fontbuild/font_sheet.h"
#include "tools/fonts/character_set.h"
#include "tools/fonts/font_output.h"
#include "tools/imageio/same_file.h"

namespace {

// The defaults for columns and scale are written out here but set in SheetLayout, so a change to
// one needs the other.
constexpr const char* kUsage =
    "Usage: fontbuild [OPTIONS] FONT OUTPUT.fnt\n"
    "   or: fontbuild --sheet [--columns N] [--scale N] FONT.fnt OUTPUT.png|OUTPUT.pbm\n"
    "\n"
    "Builds an OCR font file from a font that FreeType reads (TrueType, OpenType,\n"
    "BDF, PCF). Every character of the set is rendered into a 32 x 32 reference,\n"
    "all on one baseline and at one size, centred in the frame; the references'\n"
    "features and error limits are derived and the font is written with its\n"
    "header, records in code order and end mark (at most 113 references).\n"
    "\n"
    "Options:\n"
    "  -s, --size N          pixel size (the em square; for a bitmap font one of\n"
    "                        its sizes). Default: the largest size at which the\n"
    "                        whole set fits the 32 x 32 frame; a given size at\n"
    "                        which it does not fit is refused\n"
    "  -c, --characters SET  the codes to build, default 33-126 (printable ASCII):\n"
    "                        items separated by commas, each a code (65 or 0x41),\n"
    "                        a range (48-57) or a code of 32 and below with its\n"
    "                        display character (30:=); codes 1-253\n"
    "  -t, --title TEXT      text for the file's header (default: the font's name\n"
    "                        and the size)\n"
    "  -v, --verbose         say what was built on standard error\n"
    "      --sheet           draw the font file FONT.fnt as a sheet: its references\n"
    "                        in code order, each labelled with its code; PNG or\n"
    "                        PBM by the output's name\n"
    "      --columns N       references a sheet row (default 16)\n"
    "      --scale N         sheet pixels a font pixel (default 2)\n"
    "  -h, --help            this text\n"
    "      --version         the version\n"
    "\n"
    "A code of 32 or below stands for its display character: code + 64 (1 is\n"
    "A, 26 is Z, 31 is _, 32 is `) unless the set gives one, and it is drawn as\n"
    "that character. Nothing is left under the output's name when a step fails.\n";

constexpr const char* kTool = "fontbuild";

// Binds the tool's name and passes on the exit status, so that callers can report and return in
// one statement.
int fail(const std::string& message)
{
    return failure(kTool, message);
}

int usage_error(const std::string& message)
{
    // The leading :: is needed: inside this namespace the plain name finds the one-argument
    // function here and hides the shared one with two arguments.
    return ::usage_error(kTool, message);
}

// Leaves *value as it was when the text is refused, so a default already there survives.
bool parse_count(const char* text, unsigned low, unsigned high, unsigned* value)
{
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text, &end, 10);
    // An empty text leaves end at its start, and "12px" leaves it at the p, so both are refused.
    // strtoul would accept a leading minus and wrap the number round, hence the separate test. A
    // number too large for it comes back as the largest unsigned long and fails the upper limit.
    if (end == text || *end != '\0' || text[0] == '-' || parsed < low || parsed > high) return false;
    *value = static_cast<unsigned>(parsed);
    return true;
}

int build(const std::string& font, const std::string& output, const BuildRequest& base, bool verbose)
{
    BuildRequest request = base;
    request.font_path = font;
    BuildResult result;
    std::string error;
    if (!build_font(request, &result, &error)) return fail(error);
    if (!write_font_file(output, &error)) return fail(error);
    if (verbose) {
        std::fprintf(stderr, "fontbuild: %s: %d references at size %u, ink up to %d wide and %d tall\n",
                     output.c_str(), result.references, result.pixel_size, result.extent.widest,
                     result.extent.height);
    }
    return 0;
}

// read_font_file has to succeed first, because draw_sheet and font_record_count take the font from
// shared state rather than from a parameter.
int sheet(const std::string& font, const std::string& output, const SheetLayout& layout, bool verbose)
{
    std::string error;
    if (!read_font_file(font, &error)) return fail(error);
    const Bitmap drawn = draw_sheet(layout);
    if (!write_sheet(drawn, output, &error)) return fail(error);
    if (verbose) {
        std::fprintf(stderr, "fontbuild: %s: %d references, %u x %u pixels\n", output.c_str(),
                     font_record_count(), drawn.width, drawn.height);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Long options without a letter start at 256, above any character code, so they cannot clash
    // with the letters in the switch.
    enum { kSheet = 256, kColumns, kScale, kVersion };
    const option options[] = {
        {"size", required_argument, nullptr, 's'},
        {"characters", required_argument, nullptr, 'c'},
        {"title", required_argument, nullptr, 't'},
        {"verbose", no_argument, nullptr, 'v'},
        {"sheet", no_argument, nullptr, kSheet},
        {"columns", required_argument, nullptr, kColumns},
        {"scale", required_argument, nullptr, kScale},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, kVersion},
        {nullptr, 0, nullptr, 0},
    };
    // The pixel size stays 0 unless --size is given, and build_font takes 0 as the request to
    // search for the largest fit.
    BuildRequest request;
    std::string characters = kPrintableAscii;
    SheetLayout layout;
    bool sheet_mode = false;
    bool verbose = false;
    // Each of these holds the name of the last such option seen, or null. That is enough to detect
    // a mix of the two modes and to name an offender in the message.
    const char* build_option = nullptr;  // one that only building takes
    const char* sheet_option = nullptr;  // one that only a sheet takes
    // Keeps getopt from printing messages of its own, so that problems are reported through
    // usage_error. The colon at the head of the option string makes a missing argument come back
    // as ':' instead of '?', and both reach the default case.
    opterr = 0;
    // From here on the name hides getopt's struct option, so the table above has to be declared
    // first.
    int option;
    while ((option = getopt_long(argc, argv, ":s:c:t:vh", options, nullptr)) != -1) {
        switch (option) {
        case 's':
            if (!parse_count(optarg, 1, 1000, &request.pixel_size)) {
                return usage_error(std::string("size '") + optarg + "' is not a pixel size from 1 to 1000");
            }
            build_option = "--size";
            break;
        case 'c':
            // Only the text is kept for now. It is parsed after the loop, once it is known that a
            // font is to be built.
            characters = optarg;
            build_option = "--characters";
            break;
        case 't':
            request.title = optarg;
            build_option = "--title";
            break;
        case 'v': verbose = true; break;
        case kSheet: sheet_mode = true; break;
        case kColumns:
            if (!parse_count(optarg, 1, 256, &layout.columns)) {
                return usage_error(std::string("columns '") + optarg + "' is not a count from 1 to 256");
            }
            sheet_option = "--columns";
            break;
        case kScale:
            if (!parse_count(optarg, 1, 16, &layout.scale)) {
                return usage_error(std::string("scale '") + optarg + "' is not a factor from 1 to 16");
            }
            sheet_option = "--scale";
            break;
        // Help and version end the program at once, so options after them are not looked at. The
        // status tells of a failure when the text could not be printed.
        case 'h': return print_help(kTool, kUsage) ? 0 : kExitFailure;
        case kVersion: return print_version(kTool) ? 0 : kExitFailure;
        default: return usage_error(option_problem(option, argv));
        }
    }
    // The modes are compared after the loop because --sheet may come before or after the options
    // it conflicts with. With --size 20 --sheet the message names --size.
    if (sheet_mode && build_option != nullptr) {
        return usage_error(std::string(build_option) + " builds a font; a sheet draws one already built");
    }
    if (!sheet_mode && sheet_option != nullptr) return usage_error(std::string(sheet_option) + " needs --sheet");
    // After the loop optind is the index of the first argument that is not an option, so exactly
    // two must remain, the input first.
    if (argc - optind != 2) return usage_error("expected an input and an output file");
    const std::string input = argv[optind];
    const std::string output = argv[optind + 1];
    // Renaming the finished output into place would replace the input.
    if (names_same_file(input, output)) return usage_error("output '" + output + "' is the input file itself");
    if (sheet_mode) return sheet(input, output, layout, verbose);

    std::string error;
    // A bad character set counts as a mistake in the command line, unlike errors in reading the
    // font or writing the output, which build reports through fail.
    if (!parse_character_set(characters, &request.characters, &error)) return usage_error(error);
    return build(input, output, request, verbose);
}
