// ocrpage: reads a page image with a font of the engine, scores the reading
// against the true text, or learns a font from a page whose text is known.
#include <getopt.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "text/utf8.h"
#include "cli/cli.h"
#include "tools/fonts/character_set.h"
#include "tools/fonts/font_output.h"
#include "tools/imageio/output_file.h"
#include "tools/imageio/page_reader.h"
#include "tools/ocrpage/json_output.h"
#include "tools/ocrpage/learn.h"
#include "tools/ocrpage/learned_match.h"
#include "tools/ocrpage/mrz.h"
#include "tools/ocrpage/mrz_json.h"
#include "tools/ocrpage/mrz_reading.h"
#include "tools/ocrpage/mrz_zone.h"
#include "tools/ocrpage/page_pipeline.h"
#include "tools/ocrpage/page_reading.h"
#include "tools/ocrpage/reading_font.h"
#include "tools/ocrpage/score.h"
#include "tools/ocrpage/score_report.h"
#include "tools/ocrpage/text_output.h"
#include "tools/ocrpage/working_memory.h"

namespace {

// Turns a command line into one of two runs, reading a page or learning a font, and turns the
// outcome into an exit status. main fills an Options, checks which options go together and hands
// over to read_mode or learn_mode; each does its work in order and leaves at the first error
// through fail. In read_mode the reading feeds the text, the JSON, the zone search and the score,
// and both outputs are written before the checks that may still make the status 1. In learn_mode
// the learned font must first read its own page back well enough, and only then is it written.
constexpr int kDefaultRejectAbove = 40;
constexpr size_t kConfusionsShown = 10;

// The numbers in this text are typed by hand: "default 40" has to follow kDefaultRejectAbove, and
// the ranges 0-254 and 1-255 have to follow the parse_number calls in main.
constexpr const char* kUsage =
    "Usage: ocrpage [options] FONT PAGE\n"
    "   or: ocrpage --learn TRUTH [options] PAGE -o FONT\n"
    "Reads the page image PAGE (PBM/PGM/PPM, PNG, TIFF, JPEG or the viewer's image file)\n"
    "with the font file FONT and writes its text, UTF-8, one line a text line.\n"
    "With --learn, makes a font from a page whose true text is in TRUTH.\n"
    "  -o, --output FILE      the text (default: standard output); with --learn the\n"
    "                         font to write\n"
    "  -j, --json FILE        also the reading as JSON: lines, characters, their boxes,\n"
    "                         codes, errors, how each was found and its scale\n"
    "  -t, --truth FILE       score the reading against the UTF-8 text in FILE: writes\n"
    "                         \"cer=P% errors=E chars=N\", the kinds of error and the\n"
    "                         most frequent confusions with the pair's error in the\n"
    "                         font to standard error\n"
    "  -k, --keep-spaces      count blanks inside lines when scoring\n"
    "  -m, --max-cer P        exit with status 1 when the error rate is above P %\n"
    "  -r, --reject-above N   a character that no search accepts is read as its best\n"
    "                         candidate when that one's error is at most N, else as\n"
    "                         the reject mark; 0-254, default 40. Fonts whose limits\n"
    "                         the engine derived stop every measurement at 30, so by\n"
    "                         default any candidate that completed is taken and the\n"
    "                         reject mark means nothing came near (on test pages worn\n"
    "                         until searches failed, such candidates scored 10-20);\n"
    "                         lower it to reject the doubtful ones\n"
    "  -x, --reject-mark TEXT what a rejected character is written as (default U+FFFD)\n"
    "  -c, --chars SET        read only these codes of the font (65-90,48-57,60)\n"
    "  -a, --also FONT        also read with this font (repeatable), for a page of\n"
    "                         more than one face: each line takes the font whose\n"
    "                         references cover its characters best\n"
    "  -T, --threshold N      grey and colour pages: ink below this grey (1-255); by\n"
    "                         default each page is cut at the threshold its own\n"
    "                         histogram gives (Otsu's method) or, under uneven\n"
    "                         light, by its local light (Sauvola's method),\n"
    "                         whichever reads better\n"
    "  -l, --learn TRUTH      learn a font from PAGE, whose text is in TRUTH; refused\n"
    "                         (status 1, no font written) when the learned font\n"
    "                         reads back less than half of the page's characters\n"
    "                         as TRUTH has them\n"
    "  -M, --mrz              travel documents: read PAGE in the MRZ alphabet (A-Z,\n"
    "                         0-9, <), find every machine-readable zone (TD1: 3\n"
    "                         lines of 30; TD2: 2 of 36; TD3: 2 of 44; visas), apply\n"
    "                         the check digits of ICAO Doc 9303 and the fields'\n"
    "                         kinds, correct the slips of confusable pairs (0/O,\n"
    "                         1/I, 2/Z, 5/S, 8/B and the font's own) that they\n"
    "                         explain, and write the corrected zones; with --json\n"
    "                         the documents too: type, fields, checks, corrections\n"
    "                         and \"valid\". Exit status 1 when a zone still fails\n"
    "                         a check, or none is found\n"
    "  -h, --help             this text\n"
    "      --version          the version\n"
    "Each character is framed 32 x 32 on the font's baseline row and searched at\n"
    "position 0, then at the other eight positions, then once without the zone\n"
    "family test. Beyond that plain sequence, which misreads characters that hold\n"
    "another (F in E, - in +): an accepting search is continued past the accepted\n"
    "reference and followed by one without the family test, and of the references\n"
    "accepted the one with the lowest error on both sides wins; a winner whose\n"
    "error reaches its accept limit is measured against every reference instead;\n"
    "and a line is read again at the scale and baseline that its accepted\n"
    "references tell, when these differ.\n"
    "In the JSON each character has \"found\": \"accepted\" (with \"position\" 0-8),\n"
    "\"skip_tried\" (the search without the family test), \"best\" (nothing accepted;\n"
    "the best candidate, within --reject-above), \"rescanned\" (measured against\n"
    "every reference; \"error\" is then both sides' total) or \"rejected\" (the\n"
    "reject mark, \"code\" null). \"error\" is otherwise the search's error of the\n"
    "reference read, \"scale\" the resampling factor, \"clipped\" true when the\n"
    "character did not fit the frame.\n"
    "A page that holds ink but gives no line of text is an error (the JSON is\n"
    "written, its \"warnings\" say so).\n"
    "Exit status: 0 read (a page without ink reads as nothing), 1 an error, a\n"
    "rate above --max-cer or a zone failing its checks, 2 a usage error.\n";

constexpr const char* kTool = "ocrpage";

// Gives back the exit status as well as reporting, so that a caller can end the run with "return
// fail(...)".
int fail(const std::string& message)
{
    return failure(kTool, message);
}

int usage_error(const std::string& message)
{
    // The leading :: reaches the two-argument function of the cli. Without it the name finds this
    // one-argument function, which hides the other, and the call does not compile.
    return ::usage_error(kTool, message);
}

std::string shown_output(const std::string& path)
{
    return path == "-" ? std::string("standard output") : path;
}

// Reads the whole file before decoding it, so that a UTF-8 sequence lying across two buffers is
// not cut in half. On failure the error names the path, whether the file could not be opened,
// broke off while being read or is not valid UTF-8.
bool read_text_file(const std::string& path, std::u32string* text, std::string* error)
{
    FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        *error = system_reason(path, errno);
        return false;
    }
    std::string bytes;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, got);
    // fread gives 0 both at the end of the file and on an error; only ferror tells the two apart.
    const bool ok = !std::ferror(in);
    // Kept before fclose, which may set errno itself and so hide why the read failed.
    const int cause = errno;
    std::fclose(in);
    if (!ok) {
        *error = system_reason(path, cause);
        return false;
    }
    if (!from_utf8(bytes, text, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

// Returns true only when the stream took every byte and commit succeeded as well. A short write
// returns before commit is reached.
bool write_file(const std::string& path, const std::string& bytes, std::string* error)
{
    OutputFile out;
    if (!out.open(path, error)) return false;
    // A short write that left errno at 0 is reported as EIO, so that the message still has a
    // reason.
    if (std::fwrite(bytes.data(), 1, bytes.size(), out.stream()) != bytes.size()) {
        *error = system_reason(shown_output(path), errno != 0 ? errno : EIO);
        return false;
    }
    return out.commit(error);
}

// Accepts a finite number within low and high, both included, that takes up the whole text: "12x"
// fails because end stops at the x, "" because end never moves, "nan" and "inf" at isfinite.
// *value is written even when the result is false, so a caller must not use it then.
bool parse_number(const char* text, double low, double high, double* value)
{
    char* end = nullptr;
    *value = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(*value) && *value >= low && *value <= high;
}

// What the command line asked for. An empty json, truth or learn means that the option was not
// given, and main and read_mode test for just that.
struct Options {
    std::string output = "-";
    std::string json;
    std::string truth;
    std::string learn;
    bool keep_spaces = false;
    // Negative means no limit. 0 is a real limit, under which any error in the score gives status
    // 1.
    double max_cer = -1;
    int reject_above = kDefaultRejectAbove;
    std::string reject_mark = "\xEF\xBF\xBD";  // U+FFFD
    std::vector<uint8_t> codes;
    std::vector<std::string> also;
    bool mrz = false;
    int threshold = -1;  // the page's own
};

int read_mode(const Options& o, const std::string& font_path, const std::string& page_path)
{
    std::string error;
    // Static, so that the image takes no room on the stack. It is one object for the whole
    // process, which suits a function that main calls once.
    constinit static PageImage image;
    if (!read_page_image(page_path, ImageRows::detect, &image, nullptr, nullptr, &error)) return fail(error);
    std::u32string truth;
    // Read before the recognition starts, so that a missing or malformed truth ends the run before
    // any output is written.
    if (!o.truth.empty() && !read_text_file(o.truth, &truth, &error)) return fail(error);

    // FONT is always the first entry and the --also fonts follow in the order given. Since FONT
    // counts too, the limit of 255 leaves room for 254 others.
    std::vector<FontUsed> fonts{{font_path, {}}};
    for (const std::string& f : o.also) fonts.push_back({f, {}});
    if (fonts.size() > 255) return fail("too many fonts");
    constinit static PageReading reading;
    PipelineOptions po;
    po.read.reject_above = o.reject_above;
    // An explicit --chars wins over --mrz: the MRZ alphabet is filled in only when no codes were
    // given.
    po.codes = o.codes.empty() && o.mrz ? mrz_codes() : o.codes;
    po.threshold = o.threshold;
    PageNotes notes;
    if (!read_page_image_with(image, &fonts, po, &reading, &notes, &error)) return fail(error);
    std::string text = reading_text(reading, o.reject_mark);
    // Built from the reading before any zone is corrected, so the lines and characters in it stay
    // as they were read. An empty string stands for "no JSON asked for" in the tests further down.
    std::string json = o.json.empty() ? std::string() : reading_json(reading, fonts, notes, o.reject_mark);
    std::vector<MrzDocument> documents;
    if (o.mrz) {
        // The zones are found among the page's lines as read, with the
        // pairs of the font that was read last (the page's first font when
        // it is the only one).
        const std::vector<std::string> lines = text_lines(text);
        // find_mrz matches these flags to the lines by index. A line whose flags differ in number
        // from its characters is treated as if it had none, and every position in it then counts
        // as doubtful.
        const std::vector<std::vector<bool>> doubtful = doubtful_characters(reading);
        documents = find_mrz(lines, font_confusable_pairs(), &doubtful);
        // Zones that fail their checks, or lines like a zone's that gave
        // none, are read again from their own part of the grey.
        if (notes.level_grey != nullptr &&
            !reread_zones(*notes.level_grey, reading, lines, font_path, po.codes, po.read, &documents, &error))
            return fail(error);
        // From here on the text is the corrected zones alone; the rest of the page is dropped from
        // the output and from the score. The lines were copied out of it above, so this has to
        // stay after that.
        text.clear();
        for (const MrzDocument& d : documents) text += mrz_text(d);
        // Puts the documents inside the object already written: the text is cut at its last
        // closing brace, then a comma, the new member and a new brace follow. {"a": 1} becomes
        // {"a": 1, then the documents member and }. This holds only while reading_json ends with
        // the brace of an object that has at least one member.
        if (!json.empty()) json = json.substr(0, json.rfind('}')) + ",\n " + mrz_documents_member(documents) + "}\n";
    } else {
        // Without --mrz the whole page is kept, and the corrected text is also what the score
        // below is measured on.
        text = with_valid_zones_corrected(text, doubtful_characters(reading));
    }
    // Both outputs are written before the checks below, so a run that ends with status 1 for a
    // failed zone, a missing zone or a rate above the limit still leaves its text and JSON to look
    // at.
    if (!write_file(o.output, text, &error)) return fail(error);
    if (!json.empty() && !write_file(o.json, json, &error)) return fail(error);
    const std::string shown = page_path == "-" ? std::string("standard input") : page_path;
    // Ink that gave no line is a page this reading failed, not an empty one.
    if (notes.ink_without_text) return fail(shown + ": " + kInkWithoutText);
    int status = 0;
    if (o.mrz) {
        if (documents.empty()) return fail(shown + ": no machine-readable zone found");
        // Goes on after a failing zone, so that each one is named. first_line counts from 0, hence
        // the 1 added for the message.
        for (const MrzDocument& d : documents) {
            if (d.valid) continue;
            std::fprintf(stderr, "ocrpage: %s: the %s zone at line %zu fails its checks\n", shown.c_str(),
                         mrz_format_name(d.format), d.first_line + 1);
            status = 1;
        }
    }
    if (o.truth.empty()) return status;

    std::u32string read;
    from_utf8(text, &read, &error);
    const Score score = score_reading(read, truth, o.keep_spaces);
    // Without a complete alignment there is no rate to hold against --max-cer, so the run fails
    // rather than passing the gate unmeasured.
    if (!score.complete) return fail("the reading and the truth hold lines too long to align; no score");
    std::vector<std::string> paths;
    for (const FontUsed& f : fonts) paths.push_back(f.file);
    // Goes to standard error because the text itself may be on standard output.
    std::fputs(score_report(score, paths, kConfusionsShown).c_str(), stderr);
    // The limit itself still passes: with --max-cer 2 a rate of 2.0 keeps the status and 2.1 gives
    // 1. A rate within the limit does not clear the 1 that a failing zone set earlier.
    return o.max_cer >= 0 && score.cer() > o.max_cer ? 1 : status;
}

// Learns, reads back, then writes, and the order matters: neither match_learned_font nor
// write_font_file is handed a font, so both work on the one that learn_font left in place.
int learn_mode(const Options& o, const std::string& page_path)
{
    std::string error;
    std::u32string truth;
    if (!read_text_file(o.learn, &truth, &error)) return fail(error);
    constinit static PageImage image;
    if (!read_page_image(page_path, ImageRows::detect, &image, nullptr, nullptr, &error)) return fail(error);
    // The threshold goes in as given, -1 when --threshold was absent. The same prepared page
    // serves for learning and for reading back.
    const Bitmap page = prepared_page(image, o.threshold);
    LearnReport report;
    if (!learn_font(page, truth, &report, &error)) return fail(error);
    for (const std::string& note : report.notes) std::fprintf(stderr, "ocrpage: %s\n", note.c_str());
    // A truth of another page pairs lines by their lengths as well; what
    // it teaches is read back wrong.
    const LearnedMatch match = match_learned_font(page, truth);
    if (!match.enough()) {
        return fail(o.learn + ": the true text matches " + std::to_string(match.matched) + " of the " +
                    std::to_string(match.page_characters) + " characters of " +
                    (page_path == "-" ? std::string("the page") : page_path) +
                    ", less than half; no font is written");
    }
    // Reached only after the match was enough, so a refused font never gets to the output path.
    if (!write_font_file(o.output, &error)) return fail(error);
    std::fprintf(stderr, "ocrpage: %s: %d references from %d characters of %d lines\n", o.output.c_str(),
                 report.references, report.characters, report.lines_used);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Each long name maps to its short letter, so one switch handles both forms. "version" maps to
    // V, which the short option string leaves out, so -V is an unknown option. getopt_long needs
    // the row of zeros to find the end.
    static const option long_options[] = {
        {"output", required_argument, nullptr, 'o'},      {"json", required_argument, nullptr, 'j'},
        {"truth", required_argument, nullptr, 't'},       {"keep-spaces", no_argument, nullptr, 'k'},
        {"max-cer", required_argument, nullptr, 'm'},     {"reject-above", required_argument, nullptr, 'r'},
        {"reject-mark", required_argument, nullptr, 'x'}, {"chars", required_argument, nullptr, 'c'},
        {"threshold", required_argument, nullptr, 'T'},   {"learn", required_argument, nullptr, 'l'},
        {"also", required_argument, nullptr, 'a'},        {"help", no_argument, nullptr, 'h'},
        {"mrz", no_argument, nullptr, 'M'},               {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0}};
    Options o;
    bool output_given = false;
    int c;
    double value = 0;
    std::string error;
    // Silences getopt_long's own messages. Together with the colon that opens the option string,
    // it makes a missing argument come back as ':' and an unknown option as '?', and both reach
    // the default case.
    opterr = 0;
    while ((c = getopt_long(argc, argv, ":o:j:t:km:r:x:c:T:l:a:hM", long_options, nullptr)) != -1) {
        switch (c) {
        case 'o': o.output = optarg; output_given = true; break;
        case 'j': o.json = optarg; break;
        case 't': o.truth = optarg; break;
        case 'k': o.keep_spaces = true; break;
        case 'm':
            if (!parse_number(optarg, 0, 100, &o.max_cer)) return usage_error("bad --max-cer " + std::string(optarg));
            break;
        case 'r':
            // parse_number takes fractions, so whole numbers are asked for here: 40 passes, 40.5
            // is a usage error instead of being cut to 40.
            if (!parse_number(optarg, 0, 254, &value) || value != std::floor(value))
                return usage_error("bad --reject-above " + std::string(optarg));
            o.reject_above = static_cast<int>(value);
            break;
        case 'x': {
            std::u32string mark;
            // Decoded only to prove that the mark is valid UTF-8; the bytes as given are what is
            // kept and written.
            if (!from_utf8(optarg, &mark, &error)) return usage_error("--reject-mark: " + error);
            o.reject_mark = optarg;
            break;
        }
        case 'c':
            if (!parse_character_set(optarg, &o.codes, &error)) return usage_error("--chars: " + error);
            break;
        case 'T':
            if (!parse_number(optarg, 1, 255, &value) || value != std::floor(value))
                return usage_error("bad --threshold " + std::string(optarg));
            o.threshold = static_cast<int>(value);
            break;
        case 'l': o.learn = optarg; break;
        case 'a': o.also.push_back(optarg); break;
        case 'M': o.mrz = true; break;
        // Acts at once, so the order on the command line counts: "-h -m 200" prints the help,
        // while "-m 200 -h" stops at the bad rate.
        case 'h': return print_help(kTool, kUsage) ? 0 : kExitFailure;
        case 'V': return print_version(kTool) ? 0 : kExitFailure;
        default: return usage_error(option_problem(c, argv));
        }
    }
    const int operands = argc - optind;
    if (!o.learn.empty()) {
        if (operands != 1) return usage_error("--learn takes one page");
        if (!output_given || o.output == "-") return usage_error("--learn needs -o FONT, a file");
        // max_cer is compared with 0 because its unset value is -1, and a given limit of 0 has to
        // be noticed too.
        if (!o.truth.empty() || !o.json.empty() || !o.codes.empty() || !o.also.empty() || o.max_cer >= 0 || o.mrz)
            return usage_error("--learn does not read with --truth, --max-cer, --json, --chars, --also or --mrz");
        return learn_mode(o, argv[optind]);
    }
    if (operands != 2) return usage_error("expected FONT and PAGE");
    keep_heap_on_a_huge_page();
    // A gate without a score would pass everything.
    if (o.max_cer >= 0 && o.truth.empty()) return usage_error("--max-cer needs --truth");
    return read_mode(o, argv[optind], argv[optind + 1]);
}
