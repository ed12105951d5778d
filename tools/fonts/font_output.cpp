#include "tools/fonts/font_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ocr/ocr.h"
#include "platform/utf8_locale.h"
#include "text/cp437.h"
#include "tools/imageio/output_file.h"

namespace {

// The file services take names in the console's character set (CP437) and
// spell them in the locale's; a name from the command line is already in
// the locale's spelling, so it is turned back into CP437 first.
bool system_name(const std::string& path, std::string* out)
{
    if (!utf8_locale()) {
        *out = path;
        return true;
    }
    out->clear();
    size_t at = 0;
    while (at < path.size()) {
        const unsigned char lead = static_cast<unsigned char>(path[at]);
        if (lead < 0x80) {
            out->push_back(static_cast<char>(lead));
            ++at;
            continue;
        }
        size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (length == 0 || at + length > path.size()) return false;
        char32_t character = lead & (0x7F >> length);
        for (size_t i = 1; i < length; ++i) {
            const unsigned char next = static_cast<unsigned char>(path[at + i]);
            if ((next & 0xC0) != 0x80) return false;
            character = (character << 6) | (next & 0x3F);
        }
        const int byte = unicode_to_cp437(character);
        if (byte < 0) return false;
        out->push_back(static_cast<char>(byte));
        at += length;
    }
    return true;
}

// Why a file that OCR0 accepts is still no font file a writer of ours
// made, or empty. OCR0 takes anything with 0xFF where a record starts (a
// TrueType file may have one); a writer puts text in the header (after a
// 0 byte, as a new font has), zeros after it, and nothing after the end
// mark. `longer`: the file goes on past the bytes read.
std::string not_a_font_file(size_t bytes, bool longer)
{
    const uint8_t* header = ocr.font.header;
    int at = header[0] == 0 ? 1 : 0;
    while (at < kHeaderBytes && header[at] != 0 && header[at] >= 0x20 && header[at] != 0x7F) ++at;
    const bool text_ended = at == kHeaderBytes || header[at] == 0;
    while (at < kHeaderBytes && header[at] == 0) ++at;
    if (!text_ended || at < kHeaderBytes) {
        return "not an OCR font file: its header holds byte " + std::to_string(header[at < kHeaderBytes ? at : 0]) +
               " at offset " + std::to_string(at) + ", where a font has text or zeros";
    }
    const size_t end = static_cast<size_t>(kHeaderBytes) + static_cast<size_t>(kRecordBytes) * ocr.record_count + 1;
    if (longer) {
        return "not an OCR font file: it goes on past the " + std::to_string(kFontBufferBytes) +
               " bytes a font can hold";
    }
    if (bytes > end) {
        return "not an OCR font file: " + std::to_string(bytes - end) + " bytes follow its end mark at offset " +
               std::to_string(end - 1);
    }
    return "";
}

}  // namespace

int font_record_count()
{
    for (int slot = 0; slot < kWholeSlots; ++slot) {
        if (ocr.font.slots[slot].mark == kEndMark) return slot;
    }
    return ocr.font.last_slot[0] == kEndMark ? kWholeSlots : -1;
}

bool write_font_file(const std::string& path, std::string* error)
{
    const int records = font_record_count();
    if (records < 0) {
        *error = "a font file holds at most 113 references; this font has more";
        return false;
    }
    if (path.empty()) {
        *error = "no name for the font file";
        return false;
    }
    if (path == "-") {
        *error = "a font file needs a name; it cannot go to standard output";
        return false;
    }
    const uint16_t bytes = static_cast<uint16_t>(kHeaderBytes + kRecordBytes * records + 1);
    OutputFile out;
    if (!out.open(path, error)) return false;
    std::string name;
    if (!system_name(out.temporary_path(), &name)) {
        *error = path + ": its name has characters the font writer cannot spell";
        return false;
    }
    errno = 0;
    if (!font_write(name.c_str(), bytes)) {
        const int cause = errno;
        *error = path + ": " + (cause != 0 ? std::strerror(cause) : "the write was short");
        return false;
    }
    // The stream itself carries nothing: the writer filled the temporary
    // under its name, and the commit renames it into place.
    return out.commit(error);
}

bool read_font_file(const std::string& path, std::string* error)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&ocr.font);
    std::memset(bytes, 0, kFontBufferBytes);
    const size_t got = std::fread(bytes, 1, kFontBufferBytes, file);
    uint8_t beyond = 0;
    const bool longer = got == kFontBufferBytes && std::fread(&beyond, 1, 1, file) == 1;
    const bool failed = std::ferror(file) != 0;
    const int cause = errno;
    std::fclose(file);
    if (failed) {
        *error = path + ": " + std::strerror(cause);
        return false;
    }
    ocr.file.bytes_read = static_cast<uint16_t>(got);
    if (!OCR0()) {
        *error = path + ": not a valid font file: no end mark within its first 113 references";
        return false;
    }
    const std::string wrong = not_a_font_file(got, longer);
    if (!wrong.empty()) {
        *error = path + ": " + wrong;
        return false;
    }
    return true;
}
