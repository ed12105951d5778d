// Machine-readable zones of travel documents (ICAO Doc 9303) found among a
// page's text lines, checked by their check digits and corrected where a
// reading's likely slips explain what fails.
//
// Formats: TD1 (3 lines of 30), TD2 (2 of 36), TD3 (2 of 44) and the visas
// MRV-A (2 of 44) and MRV-B (2 of 36), whose document code starts with V.
// A reading is trusted only as far as a check confirms it: a correction is
// made where the field's kind leaves one choice, or where exactly one
// substitution by a confusable pair makes a failing check pass.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class MrzFormat { td1, td2, td3, mrv_a, mrv_b };

// The characters a zone's line holds in each format: TD1's 30, TD2's and
// MRV-B's 36, TD3's and MRV-A's 44.
constexpr int kMrzLineWidths[] = {30, 36, 44};

constexpr bool is_mrz_line_width(size_t characters)
{
    for (int w : kMrzLineWidths)
        if (characters == static_cast<size_t>(w)) return true;
    return false;
}
// "TD1", "TD2", "TD3", "MRV-A" or "MRV-B".
const char* mrz_format_name(MrzFormat format);

// Why a character of the reading was changed.
enum class MrzFix {
    length,       // a trailing filler run one or two short or long: "<" added or removed there
    letter_case,  // a lower-case letter: its capital
    filler,       // a look-alike of "<", or a mark outside the alphabet within a filler run: "<"
    field_type,   // a digit where only letters stand, or a letter where only digits: its twin
    check_digit,  // the one confusable substitution that makes a field's check pass
    composite,    // the substitution the composite check decides
};
// "length", "letter_case", "filler", "field_type", "check_digit" or "composite".
const char* mrz_fix_name(MrzFix why);

struct MrzCorrection {
    int line = 0;      // 1-based, within the zone
    int column = 0;    // 1-based, in the corrected line; a removed character's column where it stood as read
    std::string from;  // UTF-8, empty where a character was added
    std::string to;    // empty where a character was removed
    MrzFix why = MrzFix::length;
};

struct MrzCheck {
    std::string field;  // "document_number", "birth_date", "expiry_date", "optional_data" or "composite"
    std::string digit;  // the check character as it finally stands (UTF-8)
    bool valid = false;
    // Failed, and more than one single substitution would make it pass:
    // none made, those possible listed (their `why` the check's kind).
    bool ambiguous = false;
    std::vector<MrzCorrection> candidates;
};

struct MrzDocument {
    MrzFormat format = MrzFormat::td3;
    size_t first_line = 0;           // index of the zone's first line among the page's lines
    std::vector<std::string> lines;  // corrected, blanks removed (UTF-8: marks left uncorrected stay)
    // Fields with their filler at the ends removed; the name split at its
    // first "<<", a "<" inside a part read as a space. Dates as YYMMDD.
    std::string document_code, issuing_state, surname, given_names, document_number, nationality, birth_date,
        sex, expiry_date, optional_data;
    std::string optional_data_2;  // TD1's second line only
    std::vector<MrzCheck> checks;  // field checks in zone order, the composite last (visas have none)
    std::vector<MrzCorrection> corrections;  // one per changed position, in the order made
    // Fields holding a character their kind does not allow: "document_code",
    // "issuing_state", "name", "document_number", "nationality",
    // "birth_date", "sex", "expiry_date", "optional_data", "optional_data_2".
    std::vector<std::string> mistyped_fields;
    bool valid = false;  // every check passes and no field is mistyped
};

// Two characters the font's reading confuses, either way round.
struct MrzPair {
    char32_t a = 0;
    char32_t b = 0;
};

// Every zone among the page's lines, in page order. Blanks inside a line
// are ignored; lines that are not a zone's are passed over. `font_pairs`
// add to the built-in confusable pairs (for the type rule when one is a
// digit and the other a letter, and for the check-digit search always).
// `doubtful`, when given, says beside each line (character by character,
// blanks included) which characters the reading was unsure of: a position
// that only the composite check covers is then changed only there.
std::vector<MrzDocument> find_mrz(const std::vector<std::u32string>& lines,
                                  const std::vector<MrzPair>& font_pairs = {},
                                  const std::vector<std::vector<bool>>* doubtful = nullptr);
// The same on UTF-8 lines; a byte that is not well-formed UTF-8 reads as
// the reject mark U+FFFD.
std::vector<MrzDocument> find_mrz(const std::vector<std::string>& utf8_lines,
                                  const std::vector<MrzPair>& font_pairs = {},
                                  const std::vector<std::vector<bool>>* doubtful = nullptr);

// The Doc 9303 check digit of `text` (weights 7, 3, 1 repeating; 0-9 their
// value, A-Z 10-35, "<" 0), or -1 when a character is outside that alphabet.
int mrz_check_digit(std::u32string_view text);

// The corrected lines, each ended by "\n".
std::string mrz_text(const MrzDocument& document);
