/*
 * Loads a font and then resets its error limits, only if reading succeeded.
 */
#include "tools/fontreport/report_font.h"

#include "ocr/font_records.h"
#include "tools/fonts/font_output.h"

bool load_report_font(const std::string& path, std::string* error)
{
    if (!read_font_file(path, error)) return false;
    reset_error_limits();
    return true;
}
