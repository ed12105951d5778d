/*
 * Turns a command line into reports on a font's reference pairs and an exit status. Parsing fills
 * an Options value, and the font is loaded only once the whole command line has been accepted. One
 * PairTable is then built, and it feeds the left-out notes, the outputs and the limit check in
 * turn. The order matters: build_pair_table is given no font, so it depends on load_report_font
 * having succeeded before it. The check comes last, so an output that cannot be written gives
 * status 2 even when close pairs exist.
 */
#include "tools/fontreport/fontreport.h"

#include <memory>

#include "cli/cli.h"
#include "tools/fontreport/heat_map.h"
#include "tools/fontreport/pair_table.h"
#include "tools/fontreport/report_font.h"
#include "tools/fontreport/table_output.h"
#include "tools/imageio/output_file.h"
#include "tools/imageio/same_file.h"

namespace {

constexpr const char* kTool = "fontreport";
// Totals reach 255, so 256 is the smallest limit that also takes in pairs with that total. The
// usage text and the message for a bad limit spell the number out and have to change with it.
constexpr unsigned kMostCheckLimit = 256;

const char kUsage[] =
    "Usage: fontreport [OPTION]... FONT\n"
    "Measures every reference of an OCR font against every other one, as the\n"
    "font evaluator does (the font validated by OCR0, every hi_error_abort 99\n"
    "and lo_error_abort 0), and reports the pair errors.\n"
    "\n"
    "  -c, --csv FILE    one row per ordered pair of distinct references:\n"
    "                    reference_code, reference_char, candidate_code,\n"
    "                    candidate_char, total_error, position (0-8, where the\n"
    "                    total was smallest), partial_error (the reference's\n"
    "                    own pixels outside the candidate), nearest (1 on the\n"
    "                    row of the reference's nearest neighbour), variants\n"
    "                    (1 when both stand for one character)\n"
    "  -j, --json FILE   the same pairs, each reference with its nearest\n"
    "                    neighbour, and the records no evaluation measures\n"
    "  -p, --png FILE    a heat map of the total errors: rows the references,\n"
    "                    columns the candidates, in file order, labelled with\n"
    "                    their bitmaps; dark red 0, pale 99 and above\n"
    "      --check N     exit status 1, and the pairs on standard error, when\n"
    "                    two distinct references have a total error below N\n"
    "                    (0-256); 0 otherwise. Pairs of variants are not\n"
    "                    checked: two references that stand for one character\n"
    "                    (the code of one is the display_char of the other, or\n"
    "                    both have the same display_char other than 0) are\n"
    "                    meant to look alike, as the limit derivation never\n"
    "                    measures them against each other. The CSV and JSON\n"
    "                    still list such pairs, marked as variants. Records\n"
    "                    no evaluation measures (codes 0, 254 and 255, and a\n"
    "                    later record of a code) are named on standard error\n"
    "                    and not checked.\n"
    "  -h, --help        this text\n"
    "      --version     the version\n"
    "\n"
    "FILE '-' is standard output. Without -c, -j, -p or --check the CSV goes\n"
    "to standard output. The candidate is the reference loaded as the sample;\n"
    "a side that reached the abort limit counts 254, and a total of 255 means\n"
    "no position had a usable sum. Outputs appear whole or not at all; one\n"
    "named like the font or like another output is refused.\n"
    "Exit status: 0 done, 1 pairs below the --check limit, 2 failure.\n";

enum class Format { csv, json, png };

struct Output {
    Format format;
    std::string path;
};

struct Options {
    std::string font;
    std::vector<Output> outputs;
    // Kept apart from the limit because 0 is a legal limit: --check 0 finds nothing below it, yet
    // still counts as a check and holds back the default CSV.
    bool check = false;
    unsigned check_limit = 0;
    bool help = false;
    bool version = false;
};

bool parse_limit(const std::string& text, unsigned* value)
{
    // Three digits at most keep std::stoul from overflowing, and the digits-only test refuses
    // signs and spaces that it would accept. "007" passes as 7, while "0256" is refused for its
    // length.
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    *value = static_cast<unsigned>(std::stoul(text));
    return *value <= kMostCheckLimit;
}

// Getopt's forms: "--csv FILE", "--csv=FILE", "-c FILE", "-cFILE", and "--"
// before a font whose name begins with "-".
bool parse_options(const std::vector<std::string>& args, Options* options, std::string* error)
{
    struct Known {
        const char* long_name;
        char short_name;
        bool takes_value;
    };
    static const Known kKnown[] = {
        {"csv", 'c', true}, {"json", 'j', true}, {"png", 'p', true}, {"check", 0, true}, {"help", 'h', false},
        {"version", 0, false},
    };
    bool only_operands = false;
    std::vector<std::string> operands;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The length test sends an empty argument to the operands and guarantees that arg[1]
        // exists below. A lone "-" is an operand too.
        if (only_operands || arg == "-" || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
            continue;
        }
        // Tested before the long options, where it would be looked up as an empty name and
        // refused.
        if (arg == "--") {
            only_operands = true;
            continue;
        }
        const Known* known = nullptr;
        std::string value;
        bool has_value = false;
        if (arg[1] == '-') {
            const size_t equals = arg.find('=');
            // For "--csv=out.csv" the '=' is at 5, so three characters from 2 on give "csv". Names
            // must match in full: "--cs" is unknown.
            const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            for (const Known& k : kKnown) {
                if (name == k.long_name) known = &k;
            }
            if (known == nullptr) {
                *error = "unknown option '" + arg.substr(0, arg.find('=')) + "'";
                return false;
            }
            // "--csv=" counts as having a value, an empty one, so the next argument is not taken
            // in its place; the file name test below then refuses it.
            if (equals != std::string::npos) {
                if (!known->takes_value) {
                    *error = "option '--" + name + "' takes no value";
                    return false;
                }
                value = arg.substr(equals + 1);
                has_value = true;
            }
        } else {
            for (const Known& k : kKnown) {
                if (k.short_name == arg[1]) known = &k;
            }
            if (known == nullptr) {
                *error = "unknown option '" + arg.substr(0, 2) + "'";
                return false;
            }
            // The rest of the argument is the value as it stands: "-c=x" names the file "=x".
            // Flags cannot be bundled, so "-hc" is an unknown option.
            if (arg.size() > 2) {
                if (!known->takes_value) {
                    *error = "unknown option '" + arg + "'";
                    return false;
                }
                value = arg.substr(2);
                has_value = true;
            }
        }
        const std::string shown = known->short_name != 0 && arg[1] != '-' ? std::string("-") + known->short_name
                                                                            : std::string("--") + known->long_name;
        if (known->takes_value && !has_value) {
            if (i + 1 >= args.size()) {
                *error = "option '" + shown + "' needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like, so "-c -p" writes the CSV to a
            // file named "-p".
            value = args[++i];
        }
        const std::string name = known->long_name;
        if (name == "help") {
            options->help = true;
        } else if (name == "version") {
            options->version = true;
        } else if (name == "check") {
            if (!parse_limit(value, &options->check_limit)) {
                *error = "--check needs a whole number from 0 to 256, not '" + value + "'";
                return false;
            }
            options->check = true;
        } else {
            if (value.empty()) {
                *error = "option '" + shown + "' needs a file name";
                return false;
            }
            // PNG is what remains after the other names, so a new option in kKnown that takes a
            // value needs its own branch above, or it would be treated as a PNG output.
            const Format format = name == "csv" ? Format::csv : name == "json" ? Format::json : Format::png;
            options->outputs.push_back({format, value});
        }
    }
    // Help and version need no font, so operands and outputs are not checked. A bad option
    // anywhere before a "--" has already failed by now, even one after --help.
    if (options->help || options->version) return true;
    if (operands.size() != 1) {
        *error = operands.empty() ? "no font file given" : "one font file only, not '" + operands[1] + "'";
        return false;
    }
    options->font = operands[0];
    int to_standard_output = 0;
    for (const Output& output : options->outputs) to_standard_output += output.path == "-";
    if (to_standard_output > 1) {
        *error = "only one output can go to standard output";
        return false;
    }
    // An output is renamed into place whole, so one named like the font
    // would replace it, and one named like another output would be lost.
    for (size_t i = 0; i < options->outputs.size(); ++i) {
        const std::string& path = options->outputs[i].path;
        if (names_same_file(path, options->font)) {
            *error = "output '" + path + "' is the font file itself";
            return false;
        }
        for (size_t k = 0; k < i; ++k) {
            if (names_same_file(path, options->outputs[k].path)) {
                *error = "outputs '" + options->outputs[k].path + "' and '" + path + "' are one file";
                return false;
            }
        }
    }
    if (options->outputs.empty() && !options->check) options->outputs.push_back({Format::csv, "-"});
    return true;
}

// Opens the file and fills it but leaves the commit to the caller, who must keep the OutputFile
// until then. Only the PNG writer's own result is passed on; for CSV and JSON the result is true
// once the writer has returned.
bool write_output(const Output& output, const PairTable& table, const std::string& font, OutputFile* file,
                  std::string* error)
{
    if (!file->open(output.path, error)) return false;
    switch (output.format) {
    case Format::csv: write_csv(table, file->stream()); return true;
    case Format::json: write_json(table, font, file->stream()); return true;
    case Format::png: {
        const HeatMap map = render_heat_map(table);
        return write_heat_map_png(map, file->stream(), error);
    }
    }
    return false;
}

// Every output is written to its temporary before any is renamed into
// place, so a failure while writing leaves none of them changed.
bool write_outputs(const Options& options, const PairTable& table, FILE* err)
{
    // Keeps the written files until the second loop. Through the pointers an OutputFile keeps its
    // address while the vector grows. With no outputs both loops are skipped and the result is
    // true.
    std::vector<std::unique_ptr<OutputFile>> files;
    for (const Output& output : options.outputs) {
        files.push_back(std::make_unique<OutputFile>());
        std::string error;
        if (!write_output(output, table, options.font, files.back().get(), &error)) {
            std::fprintf(err, "fontreport: %s\n", error.c_str());
            return false;
        }
    }
    // Reached only when all outputs have been written. Commits run in command line order and stop
    // at the first failure; those made before it stay in place.
    for (auto& file : files) {
        std::string error;
        if (!file->commit(&error)) {
            std::fprintf(err, "fontreport: %s\n", error.c_str());
            return false;
        }
    }
    return true;
}

// For display text A and code 65 this gives 'A' (code 65). The code tells apart references that
// show the same text, and empty text appears as (none).
std::string named(const TableReference& reference)
{
    const std::string shown = display_text(reference.display);
    return (shown.empty() ? std::string("(none)") : "'" + shown + "'") + " (code " + std::to_string(reference.code) + ")";
}

// These notes appear in each run that gets as far as the table, with or without --check, and do
// not change the exit status.
void note_left_out(const PairTable& table, FILE* err)
{
    for (const LeftOutRecord& record : table.left_out) {
        if (record.reason == LeftOut::unmeasured_code) {
            std::fprintf(err, "fontreport: record %u (code %u) is left out: only codes 1-253 are measured\n",
                         record.slot, record.code);
        } else {
            std::fprintf(err, "fontreport: record %u (code %u) is left out: record %u has the same code\n",
                         record.slot, record.code, record.earlier_slot);
        }
    }
}

// The members of a ClosePair are positions in table.references, not codes. Each line names the
// candidate first, while table.at takes the reference first; swapping its arguments would read the
// total of the opposite pair.
int check_pairs(const PairTable& table, unsigned limit, FILE* err)
{
    const std::vector<ClosePair> pairs = close_pairs(table, limit);
    for (const ClosePair& pair : pairs) {
        const TableReference& reference = table.references[pair.reference];
        const TableReference& candidate = table.references[pair.candidate];
        std::fprintf(err, "fontreport: %s against reference %s: total error %u, below %u\n", named(candidate).c_str(),
                     named(reference).c_str(), table.at(pair.reference, pair.candidate).total, limit);
    }
    if (pairs.empty()) return kReportDone;
    std::fprintf(err, "fontreport: %zu pair%s below %u\n", pairs.size(), pairs.size() == 1 ? "" : "s", limit);
    return kCloseReferences;
}

}  // namespace

int run_fontreport(const std::vector<std::string>& args, FILE* err)
{
    Options options;
    std::string error;
    if (!parse_options(args, &options, &error)) {
        usage_error(kTool, error, err);
        return kReportFailed;
    }
    if (options.help) return print_help(kTool, kUsage) ? kReportDone : kReportFailed;
    if (options.version) return print_version(kTool) ? kReportDone : kReportFailed;
    if (!load_report_font(options.font, &error)) {
        std::fprintf(err, "fontreport: %s\n", error.c_str());
        return kReportFailed;
    }
    PairTable table;
    build_pair_table(&table);
    note_left_out(table, err);
    if (!write_outputs(options, table, err)) return kReportFailed;
    // With both outputs and --check, the outputs are already in place here, so status 1 does not
    // mean that they are missing.
    return options.check ? check_pairs(table, options.check_limit, err) : kReportDone;
}
