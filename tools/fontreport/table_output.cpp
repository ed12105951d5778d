/*
 * Writes a finished PairTable as CSV or JSON text to an open stream. Both writers walk references
 * by row and candidates by column, skip the diagonal and print each piece as it comes, so JSON
 * separators and closing brackets depend on what was already written. Characters go through
 * display_text to UTF-8 and then through csv_field or json_string, which quote them for their
 * format. The font path, being raw bytes, first passes through utf8_of_name.
 */
#include "tools/fontreport/table_output.h"

#include "text/cp437.h"
#include "text/utf8.h"

namespace {

// Quotes a field only when it needs it: a comma becomes "," and a lone double quote becomes four
// of them, two outer ones and the inner one doubled. Spaces at either end also force quotes, as
// some CSV readers trim them.
std::string csv_field(const std::string& text)
{
    const bool plain = text.find_first_of(",\"\r\n") == std::string::npos &&
                       (text.empty() || (text.front() != ' ' && text.back() != ' '));
    if (plain) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string json_string(const std::string& text)
{
    std::string out = "\"";
    // Unsigned, since on platforms with a signed char the UTF-8 bytes from 0x80 up would be
    // negative and fall into the control character branch.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// A file name is bytes; JSON wants UTF-8, so bytes that do not form it are
// taken as Latin-1.
std::string utf8_of_name(const std::string& name)
{
    std::string out;
    for (size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // The lead byte's high bits give the length, 1 to 4; 0 marks a byte that cannot start a
        // sequence. With the bytes E9 2E 70, E9 announces three bytes but 2E is no continuation
        // byte, so E9 alone is written as C3 A9 and the scan resumes at 2E.
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // The bound is tested first, so the loop below never reads past the end of the name.
        bool valid = length != 0 && i + length <= name.size();
        for (size_t k = 1; valid && k < length; ++k) valid = (static_cast<unsigned char>(name[i + k]) >> 6) == 0x2;
        if (valid) {
            out.append(name, i, length);
            i += length;
        } else {
            char bytes[4];
            out.append(bytes, utf8_encode(c, bytes));
            ++i;
        }
    }
    return out;
}

std::string position_text(const PairError& pair, const char* none)
{
    // The caller passes what its format uses for a missing position: nothing for CSV, null for
    // JSON.
    return pair.position == kNoPosition ? std::string(none) : std::to_string(pair.position);
}

}  // namespace

std::string display_text(uint8_t display)
{
    if (display == 0) return {};
    char bytes[4];
    return std::string(bytes, utf8_encode(cp437_to_unicode(display), bytes));
}

void write_csv(const PairTable& table, FILE* out)
{
    std::fputs("reference_code,reference_char,candidate_code,candidate_char,total_error,position,"
               "partial_error,nearest,variants\n",
               out);
    for (int r = 0; r < table.size(); ++r) {
        const TableReference& reference = table.references[r];
        const std::string reference_char = csv_field(display_text(reference.display));
        for (int u = 0; u < table.size(); ++u) {
            if (u == r) continue;
            const TableReference& candidate = table.references[u];
            const PairError& pair = table.at(r, u);
            // The temporary strings behind c_str() live until the fprintf call ends.
            std::fprintf(out, "%u,%s,%u,%s,%u,%s,%u,%d,%d\n", reference.code, reference_char.c_str(),
                         candidate.code, csv_field(display_text(candidate.display)).c_str(), pair.total,
                         position_text(pair, "").c_str(), pair.partial, table.nearest[r] == u ? 1 : 0,
                         are_variants(reference, candidate) ? 1 : 0);
        }
    }
}

void write_json(const PairTable& table, const std::string& font_path, FILE* out)
{
    std::fprintf(out, "{\n  \"font\": %s,\n  \"hi_error_abort\": 99,\n  \"lo_error_abort\": 0,\n",
                 json_string(utf8_of_name(font_path)).c_str());
    std::fputs("  \"references\": [", out);
    for (int r = 0; r < table.size(); ++r) {
        const TableReference& reference = table.references[r];
        std::fprintf(out, "%s\n    {\"slot\": %u, \"code\": %u, \"char\": %s, \"nearest\": ", r == 0 ? "" : ",",
                     reference.slot, reference.code, json_string(display_text(reference.display)).c_str());
        // An index into references, not a code. The null branch closes one brace, the reference's;
        // the other closes two, the neighbour's and the reference's.
        const int n = table.nearest[r];
        if (n == kNoNeighbor) {
            std::fputs("null}", out);
        } else {
            std::fprintf(out, "{\"code\": %u, \"char\": %s, \"total_error\": %u}}", table.references[n].code,
                         json_string(display_text(table.references[n].display)).c_str(), table.at(r, n).total);
        }
    }
    std::fputs(table.size() == 0 ? "],\n" : "\n  ],\n", out);
    std::fputs("  \"pairs\": [", out);
    // Testing r == 0 would not do for the comma, because a row can hold several pairs and the
    // diagonal is skipped. The flag also stays true when no pair was written, as with a single
    // reference, so the array closes as [].
    bool first = true;
    for (int r = 0; r < table.size(); ++r) {
        const TableReference& reference = table.references[r];
        for (int u = 0; u < table.size(); ++u) {
            if (u == r) continue;
            const TableReference& candidate = table.references[u];
            const PairError& pair = table.at(r, u);
            std::fprintf(out,
                         "%s\n    {\"reference_code\": %u, \"reference_char\": %s, \"candidate_code\": %u, "
                         "\"candidate_char\": %s, \"total_error\": %u, \"position\": %s, \"partial_error\": %u, "
                         "\"variants\": %s}",
                         first ? "" : ",", reference.code, json_string(display_text(reference.display)).c_str(),
                         candidate.code, json_string(display_text(candidate.display)).c_str(), pair.total,
                         position_text(pair, "null").c_str(), pair.partial,
                         are_variants(reference, candidate) ? "true" : "false");
            first = false;
        }
    }
    std::fputs(first ? "],\n" : "\n  ],\n", out);
    std::fputs("  \"left_out\": [", out);
    for (size_t i = 0; i < table.left_out.size(); ++i) {
        const LeftOutRecord& record = table.left_out[i];
        std::fprintf(out, "%s\n    {\"slot\": %u, \"code\": %u, ", i == 0 ? "" : ",", record.slot, record.code);
        if (record.reason == LeftOut::unmeasured_code) {
            std::fputs("\"reason\": \"code outside 1-253\"}", out);
        } else {
            std::fprintf(out, "\"reason\": \"an earlier record has this code\", \"earlier_slot\": %u}",
                         record.earlier_slot);
        }
    }
    std::fputs(table.left_out.empty() ? "]\n}\n" : "\n  ]\n}\n", out);
}
