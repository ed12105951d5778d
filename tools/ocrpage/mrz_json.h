// Machine-readable zones as JSON, to be embedded in a page's reading.
#pragma once

#include <string>
#include <vector>

#include "tools/ocrpage/mrz.h"

// {"first_line", "type", "lines": [...], "document_code", "issuing_state",
//  "surname", "given_names", "document_number", "nationality",
//  "birth_date", "sex", "expiry_date", "optional_data",
//  "optional_data_2" (TD1 only),
//  "checks": [{"field", "check_digit", "valid", "ambiguous",
//              "candidates" (when ambiguous): [correction...]}],
//  "corrections": [{"line", "column", "from", "to", "why"}],
//  "mistyped_fields": [...], "valid"}
std::string mrz_document_json(const MrzDocument& document);

// "[document, ...]", one document a line.
std::string mrz_documents_json(const std::vector<MrzDocument>& documents);

// "\"documents\": [...]", a member for an enclosing object.
std::string mrz_documents_member(const std::vector<MrzDocument>& documents);
