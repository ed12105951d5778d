// The text of a page reading, as ocrpage prints it.
#pragma once

#include <string>

#include "tools/ocrpage/page_reading.h"

// UTF-8: one line of text a page line, each ending in "\n"; blanks as the
// layout counted them; a rejected character as reject_mark (UTF-8).
std::string reading_text(const PageReading& reading, const std::string& reject_mark);
