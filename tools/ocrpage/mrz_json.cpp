// JSON of machine-readable zones.
#include "tools/ocrpage/mrz_json.h"

#include "tools/ocrpage/json_output.h"

namespace {

const char* boolean(bool v)
{
    return v ? "true" : "false";
}

// The leading comma means this can never write an object's first member, so callers open the
// object with one they write themselves. Only the value is escaped; the key goes out as it stands
// and must need no escaping.
std::string member(const char* key, const std::string& value)
{
    return std::string(", \"") + key + "\": " + json_string(value);
}

// An added character has an empty "from" and a removed one an empty "to"; both members are still
// written, as empty strings.
std::string correction_json(const MrzCorrection& c)
{
    return "{\"line\": " + std::to_string(c.line) + ", \"column\": " + std::to_string(c.column) +
           member("from", c.from) + member("to", c.to) + member("why", mrz_fix_name(c.why)) + "}";
}

std::string corrections_json(const std::vector<MrzCorrection>& corrections)
{
    std::string out = "[";
    // The separator goes before every item but the first, so an empty list comes out as "[]".
    for (size_t i = 0; i < corrections.size(); ++i) out += (i ? ", " : "") + correction_json(corrections[i]);
    return out + "]";
}

std::string check_json(const MrzCheck& c)
{
    std::string out = "{\"field\": " + json_string(c.field) + member("check_digit", c.digit) +
                      ", \"valid\": " + boolean(c.valid) + ", \"ambiguous\": " + boolean(c.ambiguous);
    // Candidates are written on the flag alone, so a reader must expect the member to be absent
    // when "ambiguous" is false.
    if (c.ambiguous) out += ", \"candidates\": " + corrections_json(c.candidates);
    return out + "}";
}

std::string strings_json(const std::vector<std::string>& items)
{
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + json_string(items[i]);
    return out + "]";
}

}  // namespace

std::string mrz_document_json(const MrzDocument& d)
{
    std::string out = "{\"first_line\": " + std::to_string(d.first_line) + member("type", mrz_format_name(d.format)) +
                      ", \"lines\": " + strings_json(d.lines) + member("document_code", d.document_code) +
                      member("issuing_state", d.issuing_state) + member("surname", d.surname) +
                      member("given_names", d.given_names) + member("document_number", d.document_number) +
                      member("nationality", d.nationality) + member("birth_date", d.birth_date) +
                      member("sex", d.sex) + member("expiry_date", d.expiry_date) +
                      member("optional_data", d.optional_data);
    // The format decides, not the content: a TD1 with nothing in this field still writes an empty
    // string.
    if (d.format == MrzFormat::td1) out += member("optional_data_2", d.optional_data_2);
    out += ", \"checks\": [";
    for (size_t i = 0; i < d.checks.size(); ++i) out += (i ? ", " : "") + check_json(d.checks[i]);
    out += "], \"corrections\": " + corrections_json(d.corrections) +
           ", \"mistyped_fields\": " + strings_json(d.mistyped_fields) + ", \"valid\": " + boolean(d.valid) + "}";
    return out;
}

std::string mrz_documents_json(const std::vector<MrzDocument>& documents)
{
    // Without this an empty list would still get the line break that precedes the closing bracket.
    if (documents.empty()) return "[]";
    std::string out = "[";
    for (size_t i = 0; i < documents.size(); ++i) out += (i ? ",\n  " : "\n  ") + mrz_document_json(documents[i]);
    return out + "\n ]";
}

// Neither braces nor a comma are added; the enclosing object supplies them.
std::string mrz_documents_member(const std::vector<MrzDocument>& documents)
{
    return "\"documents\": " + mrz_documents_json(documents);
}
