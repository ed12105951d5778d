// JSON of a page reading.
#include "tools/ocrpage/json_output.h"

#include <cstdio>

#include "text/utf8.h"
#include "tools/ocrpage/page_pipeline.h"

namespace {

// Builds the JSON text by appending to one string, with small helpers that each return a finished
// piece: a number, a box, a name, a quoted string. The public calls with and without page notes
// end in one function, which writes the size, the optional notes, the fonts, and then each line
// with its characters. Layout and reading are walked side by side by the same indices, so they
// must come from the same page. Doubles are cut to four significant digits, so 0.98765 is written
// as 0.9877.
std::string number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", v);
    return text;
}

std::string box(const Box& b)
{
    // Four 32-bit numbers of at most 11 characters each, with 8 for brackets and separators, come
    // to 52 and the terminator, so 64 bytes hold any box.
    char text[64];
    std::snprintf(text, sizeof text, "[%d, %d, %d, %d]", static_cast<int>(b.x0), static_cast<int>(b.y0),
                  static_cast<int>(b.x1), static_cast<int>(b.y1));
    return text;
}

const char* found_name(HowFound how)
{
    switch (how) {
    case HowFound::accepted: return "accepted";
    case HowFound::skip_tried: return "skip_tried";
    case HowFound::best: return "best";
    case HowFound::rescanned: return "rescanned";
    // Leaves the switch for the return below, which also answers for a value outside the
    // enumerators. Without a default label, a compiler that checks switches can point out an
    // enumerator added later.
    case HowFound::rejected: break;
    }
    return "rejected";
}

}  // namespace

std::string json_string(const std::string& utf8)
{
    std::string out = "\"";
    for (char ch : utf8) {
        // Where char is signed, the bytes of a multi-byte UTF-8 character are negative and would
        // pass the test for control characters below. As unsigned they are 0x80 or more and are
        // copied unchanged.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

namespace {

const char* boolean(bool b) { return b ? "true" : "false"; }

std::string measures(const ReadingMeasures& m)
{
    return "{\"characters\": " + std::to_string(m.characters) + ", \"accepted\": " + std::to_string(m.accepted) +
           ", \"near_limit\": " + std::to_string(m.near) + ", \"rejected\": " + std::to_string(m.rejected) + "}";
}

std::string page_object(const PageNotes& notes)
{
    // Binarization goes through json_string because it is text from the notes; a negative
    // threshold means there is none to report and becomes null.
    std::string out = "{\"grey\": ";
    out += boolean(notes.grey_source);
    out += std::string(", \"surround_cleared\": ") + boolean(notes.surround_cleared) +
           ", \"deblurred\": " + boolean(notes.deblurred) + ", \"binarization\": " +
                      json_string(notes.binarization) + ", \"threshold\": " +
                      (notes.threshold < 0 ? std::string("null") : std::to_string(notes.threshold)) +
                      ", \"skew\": {\"degrees\": " + number(notes.skew.degrees) +
                      ", \"found\": " + boolean(notes.skew.found) +
                      ", \"straightened\": " + boolean(notes.straightened) + "}, \"passes\": [";
    for (size_t i = 0; i < notes.second_pass.size(); ++i) {
        const SecondPass& p = notes.second_pass[i];
        // The entry's place in second_pass serves as its font number, so the order there must be
        // that of the fonts array.
        out += (i ? ", " : "") + std::string("{\"font\": ") + std::to_string(i) + ", \"winner\": \"" +
               (p.taken ? "second" : "first") + "\", \"second_tried\": " + boolean(p.tried) +
               ", \"learned_codes\": " + std::to_string(p.learned) + ", \"learned_from\": " +
               std::to_string(p.instances) + ", \"changed\": " + std::to_string(p.changed) +
               ", \"first\": " + measures(p.first);
        // The second measures appear only when that pass was tried, so a reader of the JSON should
        // look at "second_tried" before expecting them.
        if (p.tried) out += ", \"second\": " + measures(p.second);
        out += "}";
    }
    out += "], \"warnings\": [";
    if (notes.ink_without_text) out += json_string(kInkWithoutText);
    return out + "]}";
}

}  // namespace

std::string reading_json(const PageReading& reading, const std::vector<FontUsed>& fonts, uint32_t width,
                         uint32_t height, const std::string& reject_mark)
{
    // The null notes select the pointer overload and leave "page" out of the object.
    return reading_json(reading, fonts, width, height, nullptr, reject_mark);
}

std::string reading_json(const PageReading& reading, const std::vector<FontUsed>& fonts, const PageNotes& notes,
                         const std::string& reject_mark)
{
    return reading_json(reading, fonts, notes.width, notes.height, &notes, reject_mark);
}

std::string reading_json(const PageReading& reading, const std::vector<FontUsed>& fonts, uint32_t width,
                         uint32_t height, const PageNotes* notes, const std::string& reject_mark)
{
    const PageLayout& layout = reading.layout;
    std::string out = "{\"width\": " + std::to_string(width) + ", \"height\": " + std::to_string(height);
    if (notes != nullptr) out += ",\n \"page\": " + page_object(*notes);
    out += ", \"fonts\": [";
    for (size_t i = 0; i < fonts.size(); ++i) {
        out += (i ? ", " : "") + std::string("{\"file\": ") + json_string(fonts[i].file) +
               ", \"baseline_row\": " + std::to_string(fonts[i].geometry.baseline_row) +
               ", \"text_height\": " + number(fonts[i].geometry.text_height) + "}";
    }
    out += "],\n \"lines\": [";
    for (size_t l = 0; l < layout.lines.size(); ++l) {
        const PageLine& line = layout.lines[l];
        // Needs one LineReading for each layout line, in the same order; no bounds are checked.
        const LineReading& lr = reading.lines[l];
        out += l ? ",\n  " : "\n  ";
        out += "{\"box\": " + box(line.box) + ", \"baseline\": " + std::to_string(line.baseline) +
               ", \"slope\": " + number(line.slope) +
               ", \"advance\": " + number(line.advance) + ", \"text_height\": " + number(lr.text_height) +
               ", \"scale\": " + number(lr.scale) + ", \"font\": " + std::to_string(lr.font) +
               ", \"chars\": [";
        for (uint32_t i = 0; i < line.char_count; ++i) {
            // Characters of all lines lie in one array: with first_char 40, the third character of
            // the line is number 42 in both layout.chars and reading.chars.
            const uint32_t k = line.first_char + i;
            const PageChar& c = layout.chars[k];
            const CharReading& r = reading.chars[k];
            // A rejected character has no code to give, so "code" is null and the caller's mark
            // stands in "char"; its error is still written when there is one.
            const bool rejected = r.how == HowFound::rejected;
            std::string shown;
            if (rejected) {
                shown = reject_mark;
            } else {
                append_utf8(&shown, r.character);
            }
            out += i ? ",\n    " : "\n    ";
            out += "{\"box\": " + box(c.box) + ", \"code\": " + (rejected ? "null" : std::to_string(r.code)) +
                   ", \"char\": " + json_string(shown) + ", \"error\": " +
                   (r.error == 0xFF ? "null" : std::to_string(r.error)) + ", \"found\": \"" + found_name(r.how) +
                   "\"";
            // From here to "noise", keys are written only when they apply, so a missing flag reads
            // as false.
            if (r.how == HowFound::accepted) out += ", \"position\": " + std::to_string(r.position);
            if (r.by_proportions) out += ", \"by_proportions\": true";
            if (r.second_pass) out += ", \"second_pass\": true";
            if (r.by_pieces) out += ", \"by_pieces\": true";
            if (r.by_pixels) out += ", \"by_pixels\": true";
            if (r.noise) out += ", \"noise\": true";
            out += ", \"scale\": " + number(r.scale) + ", \"clipped\": " + (r.clipped ? "true" : "false") +
                   ", \"split\": " + (c.split ? "true" : "false") +
                   ", \"spaces_before\": " + std::to_string(c.spaces_before) + "}";
        }
        out += "]}";
    }
    // A page without lines closes the bracket at once, giving "lines": [], while otherwise the
    // bracket gets a row of its own.
    out += layout.lines.empty() ? "]}\n" : "\n ]}\n";
    return out;
}
