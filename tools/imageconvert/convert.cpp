/*
 * Turns a command line into a set of conversion options and carries out the conversion they
 * describe. Option parsing comes first, because the conversion relies on an output format that is
 * already settled, either by --to or by the output name's extension. The page is then read as a
 * bi-level bitmap, cropped if asked, checked against the image file's limits and handed to the
 * writer for its format. Nothing is printed here: failures come back as a result plus a message
 * for the caller to show.
 */
#include "tools/imageconvert/convert.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "cli/cli.h"
#include "tools/imageio/binarize.h"
#include "tools/imageio/output_file.h"
#include "tools/imageio/page_image.h"
#include "tools/imageio/page_reader.h"
#include "tools/imageio/png_io.h"
#include "tools/imageio/pnm.h"
#include "tools/imageio/tiff_io.h"

namespace {

constexpr char kUsage[] =
    "Usage: imageconvert [OPTION]... IN OUT\n"
    "Convert a bi-level page between the viewer's image file and PBM, PGM, PPM,\n"
    "PNG or TIFF; JPEG is read too. IN's format is told from its content; OUT's\n"
    "from its extension (.img .raw .pbm .pgm .ppm .png .tif .tiff) or --to; .raw\n"
    "is an image file of raw rows. \"-\" is standard input or output.\n"
    "\n"
    "  --to FORMAT             img, raw, pbm, pgm, ppm, png or tiff\n"
    "  --coded                 image file rows as line records (the default)\n"
    "  --raw                   image file rows raw, bit 0 leftmost\n"
    "  --tiff-compression C    2 (Modified Huffman, the default) or none\n"
    "  --plain                 PBM output as plain text (P1)\n"
    "  --threshold N           grey or colour input: ink where darker than N\n"
    "                          (0-255, default 128); otsu: N chosen from the\n"
    "                          page's histogram; sauvola: a threshold for each\n"
    "                          pixel from its neighbourhood, for uneven light\n"
    "  --width N               keep the leftmost N pixels of each row (an image\n"
    "                          file's rows are whole bytes: a 1700-pixel page\n"
    "                          comes back 1704 wide without it)\n"
    "  --read MODE             image file input read as auto (default), raw or coded\n"
    "  --help                  show this help\n"
    "  --version               show the version\n"
    "\n"
    "An image file holds at most 65535 rows of at most 40960 bytes (raw) or\n"
    "8191 bytes (coded); its width is a whole number of bytes.\n";

// The lambda takes unsigned char because tolower is undefined for negative values, which bytes of
// 0x80 and above would be where char is signed.
std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The two method words leave *threshold alone. *binarization is set before the number is checked,
// so it may have changed even when the result is false; parse_options then drops its whole working
// copy.
bool parse_threshold(const char* text, uint8_t* threshold, Binarization* binarization)
{
    const std::string word = lower(text);
    if (word == "otsu" || word == "sauvola") {
        *binarization = word == "otsu" ? Binarization::otsu : Binarization::sauvola;
        return true;
    }
    *binarization = Binarization::fixed;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // Refuses text without digits, trailing characters as in "12x", overflow and values outside a
    // byte: "255" passes, "256" and "-1" do not.
    if (end == text || *end != 0 || errno != 0 || value < 0 || value > 255) return false;
    *threshold = static_cast<uint8_t>(value);
    return true;
}

bool parse_width(const char* text, uint32_t* width)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    // Zero is refused because a width of 0 in the options means no cropping. strtoul accepts a
    // minus sign and wraps the value, so with a 64-bit long "-18446744073709551615" would come out
    // as 1; hence the test of the first character.
    if (end == text || *end != 0 || errno != 0 || value == 0 || value > 0xFFFFFFFFul || *text == '-') return false;
    *width = static_cast<uint32_t>(value);
    return true;
}

// Every known format returns from its own case, so only unknown reaches the message at the end. A
// new OutputFormat needs a case here as well as a word in format_from_word.
bool write_output(const Bitmap& page, const ConvertOptions& o, OutputFormat format, FILE* out,
                  std::string* error)
{
    switch (format) {
    case OutputFormat::pbm:
        return write_pnm(page, o.plain_pbm ? PnmKind::plain_pbm : PnmKind::pbm, out, error);
    case OutputFormat::pgm:
        return write_pnm(page, PnmKind::pgm, out, error);
    case OutputFormat::ppm:
        return write_pnm(page, PnmKind::ppm, out, error);
    case OutputFormat::png:
        return write_png(page, out, error);
    case OutputFormat::tiff:
        return write_tiff(page, out, o.tiff_compress, error);
    case OutputFormat::image_file:
        return write_image_file(page, o.coded, out, error);
    case OutputFormat::unknown:
        break;
    }
    *error = "no output format";
    return false;
}

}  // namespace

OutputFormat format_from_word(const std::string& word)
{
    const std::string w = lower(word);
    if (w == "pbm") return OutputFormat::pbm;
    if (w == "pgm") return OutputFormat::pgm;
    if (w == "ppm") return OutputFormat::ppm;
    if (w == "png") return OutputFormat::png;
    if (w == "tif" || w == "tiff") return OutputFormat::tiff;
    // Both words give the same format, so the difference between coded and raw rows is lost here;
    // parse_options compares the word itself to recover it.
    if (w == "img" || w == "raw") return OutputFormat::image_file;
    return OutputFormat::unknown;
}

OutputFormat format_from_name(const std::string& name)
{
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    // A dot before the last slash belongs to a folder: "pages.v2/scan" has no extension. "-" has
    // no dot either, so standard output needs --to.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return OutputFormat::unknown;
    return format_from_word(name.substr(dot + 1));
}

const char* usage_text()
{
    return kUsage;
}

// Works on a local copy that reaches *options only on convert; after help, version or bad the
// caller's options are unchanged. Arguments are taken in order, so a bad option before --help
// wins, and whatever follows --help goes unchecked.
ParseResult parse_options(int argc, char** argv, ConvertOptions* options, std::string* error)
{
    // Numbering starts at 256 to stay clear of the character codes '?' and ':' that getopt_long
    // returns for errors.
    enum { kTo = 256, kCoded, kRaw, kTiffCompression, kPlain, kThreshold, kWidth, kRead, kHelp, kVersion };
    static const option kOptions[] = {
        {"to", required_argument, nullptr, kTo},
        {"coded", no_argument, nullptr, kCoded},
        {"raw", no_argument, nullptr, kRaw},
        {"tiff-compression", required_argument, nullptr, kTiffCompression},
        {"plain", no_argument, nullptr, kPlain},
        {"threshold", required_argument, nullptr, kThreshold},
        {"width", required_argument, nullptr, kWidth},
        {"read", required_argument, nullptr, kRead},
        {"help", no_argument, nullptr, kHelp},
        {"version", no_argument, nullptr, kVersion},
        {nullptr, 0, nullptr, 0},
    };
    ConvertOptions o;
    bool rows_named = false;  // --raw or --coded given
    bool raw_asked = false;   // "raw" as the format's name
    // getopt keeps its position in a global, so it is reset for each call; opterr 0 keeps getopt
    // from printing messages of its own.
    optind = 1;
    opterr = 0;
    for (;;) {
        // There are no short options; the leading colon makes a missing argument come back as ':'
        // rather than '?'.
        const int c = getopt_long(argc, argv, ":", kOptions, nullptr);
        if (c == -1) break;
        const std::string value = optarg != nullptr ? optarg : "";
        switch (c) {
        case kTo:
            o.format = format_from_word(value);
            // Assigned on every --to, so the last one decides: "--to raw --to img" leaves the rows
            // coded.
            raw_asked = lower(value) == "raw";
            if (o.format == OutputFormat::unknown) {
                *error = "unknown output format '" + value + "' (img, raw, pbm, pgm, ppm, png or tiff)";
                return ParseResult::bad;
            }
            break;
        case kCoded: o.coded = true; rows_named = true; break;
        case kRaw: o.coded = false; rows_named = true; break;
        case kTiffCompression:
            if (value == "2")
                o.tiff_compress = true;
            else if (lower(value) == "none" || value == "1")
                o.tiff_compress = false;
            else {
                *error = "TIFF compression '" + value + "' cannot be written (2 or none)";
                return ParseResult::bad;
            }
            break;
        case kPlain: o.plain_pbm = true; break;
        case kThreshold:
            if (!parse_threshold(optarg, &o.threshold, &o.binarization)) {
                *error = "threshold '" + value + "' is not a number from 0 to 255, otsu or sauvola";
                return ParseResult::bad;
            }
            break;
        case kWidth:
            if (!parse_width(optarg, &o.width)) {
                *error = "width '" + value + "' is not a number of pixels";
                return ParseResult::bad;
            }
            break;
        case kRead:
            if (value == "auto")
                o.image_rows = ImageRows::detect;
            else if (value == "raw")
                o.image_rows = ImageRows::raw;
            else if (value == "coded")
                o.image_rows = ImageRows::coded;
            else {
                *error = "--read takes auto, raw or coded, not '" + value + "'";
                return ParseResult::bad;
            }
            break;
        case kHelp:
            return ParseResult::help;
        case kVersion:
            return ParseResult::version;
        default:
            *error = option_problem(c, argv);
            return ParseResult::bad;
        }
    }
    if (argc - optind != 2) {
        *error = argc - optind < 2 ? "needs IN and OUT" : "too many names";
        return ParseResult::bad;
    }
    o.input = argv[optind];
    o.output = argv[optind + 1];
    // The extension counts only without --to, so "--to png page.raw" writes PNG. The substr below
    // is reached only for an image file, which means a dot was found.
    if (o.format == OutputFormat::unknown) {
        o.format = format_from_name(o.output);
        const size_t dot = o.output.rfind('.');
        raw_asked = o.format == OutputFormat::image_file && lower(o.output.substr(dot + 1)) == "raw";
    }
    // An explicit --raw or --coded outranks the name: OUT "page.raw" alone gives raw rows, with
    // --coded it gets line records.
    if (raw_asked && !rows_named) o.coded = false;
    if (o.format == OutputFormat::unknown) {
        *error = "cannot tell the output format from '" + o.output + "'; name it with --to";
        return ParseResult::bad;
    }
    *options = o;
    return ParseResult::convert;
}

// The width must be from 1 to the page's own; convert_page ensures both. Whole bytes are copied,
// then the last is masked: 1700 pixels end 4 pixels into a byte, and the other 4 bits would
// otherwise keep cropped ink.
Bitmap crop_width(const Bitmap& page, uint32_t width)
{
    Bitmap cropped(width, page.height);
    const uint8_t keep = cropped.last_byte_mask();
    for (uint32_t y = 0; y < page.height; ++y) {
        std::copy_n(page.row(y), cropped.stride, cropped.row(y));
        cropped.row(y)[cropped.stride - 1] &= keep;
    }
    return cropped;
}

namespace {

// The input made bi-level as the options ask.
bool read_input(const ConvertOptions& o, Bitmap* page, std::string* error)
{
    // A fixed threshold can be applied by the reader itself; the other methods need the grey page
    // first.
    if (o.binarization == Binarization::fixed)
        return read_page_as(o.input, o.image_rows, page, o.threshold, nullptr, nullptr, error);
    PageImage image;
    if (!read_page_image(o.input, o.image_rows, &image, nullptr, nullptr, error)) return false;
    // A page that was bi-level already is taken as it is, so otsu and sauvola have no effect on
    // it.
    if (!image.grey_source)
        *page = std::move(image.bilevel);
    else if (o.binarization == Binarization::otsu)
        *page = threshold_grey(image.grey, otsu_threshold(image.grey));
    else
        *page = sauvola_binarize(image.grey);
    return true;
}

}  // namespace

bool convert_page(const ConvertOptions& o, std::string* error)
{
    Bitmap page;
    if (!read_input(o, &page, error)) return false;
    const std::string shown_in = o.input == "-" ? "standard input" : o.input;
    if (o.width != 0) {
        if (o.width > page.width) {
            *error = shown_in + ": --width " + std::to_string(o.width) + " is wider than the page (" +
                     std::to_string(page.width) + " pixels)";
            return false;
        }
        // Cropping comes before the limit check, so a page too wide for an image file can still be
        // stored once narrowed.
        page = crop_width(page, o.width);
    }
    if (o.format == OutputFormat::image_file) {
        const std::string limit = image_file_limit(page, o.coded);
        if (!limit.empty()) {
            *error = shown_in + ": " + limit;
            return false;
        }
    }
    const std::string shown_out = o.output == "-" ? "standard output" : o.output;
    OutputFile out;
    // Opened only after the input has been read and checked, so a bad page never gets as far as
    // the output.
    if (!out.open(o.output, error)) return false;
    std::string why;
    // The writer's reason lacks the output's name, which is added here. Returning without the
    // commit means the output is not put in place.
    if (!write_output(page, o, o.format, out.stream(), &why)) {
        *error = shown_out + ": " + why;
        return false;
    }
    return out.commit(error);
}
