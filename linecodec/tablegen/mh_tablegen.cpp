// Build-time generator of the Modified Huffman tables.
//
// Usage: mh_tablegen CODES.csv OUT.cpp
//
// Reads the standard's code lists (colour,kind,run,code; code bits most
// significant first) and writes the decode tables, the encode tables and the
// worst-case coded length of a line for every capture width. The code list is
// the single source of truth: nothing about the codes is typed anywhere else.
//
// The build fails (exit status 1, message on stderr) when the list is not a
// complete, prefix-free set: every terminating code 0-63 and make-up code
// 64-1728 of each colour, the shared make-up codes 1792-2560, one EOL.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "linecodec/mh_tables.h"  // the layout of the tables

namespace {

constexpr int kWhiteBits = kMhWhiteBits;
constexpr int kBlackBits = kMhBlackBits;
constexpr int kEolValue = kMhEolRun;
constexpr int kInvalidEntry = kMhNoCode;
constexpr int kWorstWidths = kMhWorstWidths;

struct Code {
    uint16_t bits = 0;
    uint8_t length = 0;  // 0: not in the list
};

struct Lists {
    Code term[2][64];
    Code makeup[2][41];  // index run / 64, 1..40
    Code eol;
};

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "mh_tablegen: %s\n", why.c_str());
    std::exit(1);
}

Code parse_code(const std::string& text, int line) {
    if (text.empty() || text.size() > 13) fail("line " + std::to_string(line) + ": bad code length");
    Code c;
    for (char ch : text) {
        if (ch != '0' && ch != '1') fail("line " + std::to_string(line) + ": code is not binary");
        c.bits = uint16_t(c.bits << 1 | (ch - '0'));
    }
    c.length = uint8_t(text.size());
    return c;
}

void store(Code& slot, Code c, int line) {
    if (slot.length) fail("line " + std::to_string(line) + ": duplicate entry");
    slot = c;
}

Lists read_lists(const char* path) {
    std::ifstream in(path);
    if (!in) fail(std::string("cannot read ") + path);
    Lists lists;
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.empty() || line == 1) continue;  // header row
        std::vector<std::string> f;
        std::stringstream ss(text);
        for (std::string cell; std::getline(ss, cell, ',');) f.push_back(cell);
        if (f.size() != 4) fail("line " + std::to_string(line) + ": expected 4 fields");
        const Code code = parse_code(f[3], line);
        if (f[1] == "eol") {
            store(lists.eol, code, line);
            continue;
        }
        const int run = std::atoi(f[2].c_str());
        std::vector<int> colours;
        if (f[0] == "white") colours = {0};
        else if (f[0] == "black") colours = {1};
        else if (f[0] == "both") colours = {0, 1};
        else fail("line " + std::to_string(line) + ": unknown colour");
        for (int c : colours) {
            if (f[1] == "terminating" && run >= 0 && run < 64) store(lists.term[c][run], code, line);
            else if (f[1] == "makeup" && run >= 64 && run <= 2560 && run % 64 == 0)
                store(lists.makeup[c][run / 64], code, line);
            else fail("line " + std::to_string(line) + ": bad kind or run");
        }
    }
    for (int c = 0; c < 2; ++c) {
        for (int r = 0; r < 64; ++r)
            if (!lists.term[c][r].length) fail("missing terminating code " + std::to_string(r));
        for (int m = 1; m <= 40; ++m)
            if (!lists.makeup[c][m].length) fail("missing make-up code " + std::to_string(m * 64));
    }
    if (!lists.eol.length) fail("missing EOL code");
    return lists;
}

// One entry a window of `bits` bits: code length << 12 | run (or kEolValue);
// kInvalidEntry where no code begins the window.
std::vector<uint16_t> decode_table(const Lists& lists, int colour, int bits) {
    std::vector<uint16_t> table(size_t(1) << bits, kInvalidEntry);
    auto put = [&](Code c, int value) {
        if (c.length > bits) fail("code longer than the decode window");
        const int shift = bits - c.length;
        for (size_t i = size_t(c.bits) << shift; i < (size_t(c.bits) + 1) << shift; ++i) {
            if (table[i] != kInvalidEntry) fail("code list is not prefix-free");
            table[i] = uint16_t(c.length << 12 | value);
        }
    };
    for (int r = 0; r < 64; ++r) put(lists.term[colour][r], r);
    for (int m = 1; m <= 40; ++m) put(lists.makeup[colour][m], m * 64);
    put(lists.eol, kEolValue);
    return table;
}

// Bits the encoder spends on one run, splitting it as mh_encode_line does:
// 2560-codes while more than 2623 remain, one make-up code, a terminating code.
int run_bits(const Lists& lists, int colour, int run) {
    int bits = 0;
    while (run > 2560 + 63) {
        bits += lists.makeup[colour][40].length;
        run -= 2560;
    }
    if (run >= 64) bits += lists.makeup[colour][run / 64].length;
    return bits + lists.term[colour][run % 64].length;
}

// worst[w]: the most bits any row of w pixels can take. The line begins with a
// white run, possibly empty; every later run holds at least one pixel.
std::vector<int> worst_bits(const Lists& lists) {
    std::vector<int> cost[2], after[2];  // after[c][n]: most bits for n pixels, next run colour c
    for (int c = 0; c < 2; ++c) {
        after[c].assign(kWorstWidths, 0);
        for (int r = 0; r < kWorstWidths; ++r) cost[c].push_back(run_bits(lists, c, r));
    }
    for (int n = 1; n < kWorstWidths; ++n)
        for (int c = 0; c < 2; ++c) {
            int best = 0;
            for (int r = 1; r <= n; ++r) {
                const int bits = cost[c][r] + after[1 - c][n - r];
                if (bits > best) best = bits;
            }
            after[c][n] = best;
        }
    std::vector<int> worst(kWorstWidths, 0);
    for (int w = 1; w < kWorstWidths; ++w) {
        const int black_first = run_bits(lists, 0, 0) + after[1][w];
        worst[w] = after[0][w] > black_first ? after[0][w] : black_first;
        if (worst[w] > 65535) fail("worst case does not fit the 16-bit table");
    }
    return worst;
}

void write_array(std::ostream& out, const char* type, const char* name, const std::vector<int>& v) {
    out << "extern const " << type << " " << name << "[" << v.size() << "] = {";
    for (size_t i = 0; i < v.size(); ++i) out << (i % 16 ? " " : "\n    ") << v[i] << ",";
    out << "\n};\n\n";
}

void write_codes(std::ostream& out, const char* name, const Code* codes, int first, int count) {
    out << "extern const MhCode " << name << "[" << count << "] = {";
    for (int i = 0; i < count; ++i)
        out << (i % 8 ? " " : "\n    ") << "{" << codes[first + i].bits << ", "
            << int(codes[first + i].length) << "},";
    out << "\n};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) fail("usage: mh_tablegen CODES.csv OUT.cpp");
    const Lists lists = read_lists(argv[1]);
    std::ostringstream out;
    out << "// Generated by mh_tablegen from mh-codes.csv; do not edit.\n"
        << "#include \"linecodec/mh_tables.h\"\n\n";
    const auto white = decode_table(lists, 0, kWhiteBits);
    const auto black = decode_table(lists, 1, kBlackBits);
    write_array(out, "uint16_t", "kMhWhiteDecode", std::vector<int>(white.begin(), white.end()));
    write_array(out, "uint16_t", "kMhBlackDecode", std::vector<int>(black.begin(), black.end()));
    write_codes(out, "kMhWhiteTerminating", lists.term[0], 0, 64);
    write_codes(out, "kMhBlackTerminating", lists.term[1], 0, 64);
    write_codes(out, "kMhWhiteMakeup", lists.makeup[0], 1, 40);
    write_codes(out, "kMhBlackMakeup", lists.makeup[1], 1, 40);
    out << "extern const MhCode kMhEol = {" << lists.eol.bits << ", " << int(lists.eol.length) << "};\n\n";
    write_array(out, "uint16_t", "kMhWorstLineBits", worst_bits(lists));
    std::ofstream file(argv[2]);
    file << out.str();
    if (!file.flush()) fail(std::string("cannot write ") + argv[2]);
    return 0;
}
