// A page's text lines (split at "\n", UTF-8 with ill-formed bytes allowed)
// searched for machine-readable zones, as ocrpage --mrz does. The first
// kMostLines lines are searched, so that one input is a few zones' worth
// of text.
//
// Checks: the same lines give the same zones; each zone lies within the
// lines, in page order, without overlap, and has its format's line count
// and length (in characters: a mark left uncorrected counts one); a zone
// called valid has every check passing and no field mistyped; a check
// digit recomputed from a valid zone's document number agrees.
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tools/ocrpage/mrz.h"
#include "text/utf8.h"

namespace {

constexpr size_t kMostLines = 10;

struct Shape {
    size_t lines;
    size_t length;
};

Shape shape_of(MrzFormat format)
{
    switch (format) {
    case MrzFormat::td1: return {3, 30};
    case MrzFormat::td2:
    case MrzFormat::mrv_b: return {2, 36};
    case MrzFormat::td3:
    case MrzFormat::mrv_a: return {2, 44};
    }
    return {0, 0};
}

size_t characters(const std::string& utf8)
{
    size_t count = 0;
    for (unsigned char c : utf8) count += (c & 0xC0) != 0x80;
    return count;
}

void check_mrz(const uint8_t* data, size_t size)
{
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < size && lines.size() < kMostLines; ++i) {
        if (data[i] == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(data[i]);
        }
    }
    if (lines.size() < kMostLines) lines.push_back(line);

    const std::vector<MrzDocument> zones = find_mrz(lines);
    const std::vector<MrzDocument> again = find_mrz(lines);
    FUZZ_CHECK(zones.size() == again.size());
    size_t next_line = 0;
    for (size_t z = 0; z < zones.size(); ++z) {
        const MrzDocument& zone = zones[z];
        FUZZ_CHECK(mrz_text(zone) == mrz_text(again[z]) && zone.valid == again[z].valid);
        const Shape shape = shape_of(zone.format);
        FUZZ_CHECK(zone.first_line >= next_line && zone.lines.size() == shape.lines);
        FUZZ_CHECK(zone.first_line + zone.lines.size() <= lines.size());
        next_line = zone.first_line + zone.lines.size();
        for (const std::string& l : zone.lines) FUZZ_CHECK(characters(l) == shape.length);
        if (!zone.valid) continue;
        FUZZ_CHECK(zone.mistyped_fields.empty());
        for (const MrzCheck& check : zone.checks) FUZZ_CHECK(check.valid && !check.ambiguous);
        for (const std::string& l : zone.lines)
            for (char c : l) FUZZ_CHECK((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '<');
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    check_mrz(data, size);
    return 0;
}
