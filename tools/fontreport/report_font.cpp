#include "tools/fontreport/report_font.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fonteval/dialogue.h"
#include "ocr/ocr.h"

namespace {

// The whole buffer is cleared first, as the evaluator's loader does, so a
// short file leaves zeros behind its end and no bytes of an earlier font.
bool read_font_bytes(const std::string& path, std::string* error)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        *error = "cannot open font file '" + path + "': " + std::strerror(errno);
        return false;
    }
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&ocr.font);
    std::memset(bytes, 0, kFontBufferBytes);
    const size_t got = std::fread(bytes, 1, kFontBufferBytes, file);
    const bool failed = std::ferror(file) != 0;
    const int cause = errno;
    std::fclose(file);
    if (failed) {
        *error = "cannot read font file '" + path + "': " + std::strerror(cause);
        return false;
    }
    ocr.file.bytes_read = static_cast<uint16_t>(got);
    return true;
}

}  // namespace

bool load_report_font(const std::string& path, std::string* error)
{
    if (!read_font_bytes(path, error)) return false;
    if (!OCR0()) {
        *error = "'" + path + "' is not a valid font: OCR0 finds no end mark within the 113 records a font holds";
        return false;
    }
    reset_error_limits();
    return true;
}
