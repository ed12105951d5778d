// Reading and writing font files. FontBuffer is filled from the start of the
// file and written back from its start; the file name comes from the console
// prompt and stays in ocr.file for the next reload or save; font_write takes
// its name from the caller.
#include <cstring>

#include "console/console.h"
#include "ocr/ocr.h"
#include "platform/dos_files.h"

namespace {

constexpr const char* kFontPrompt = "\r\n\nFONT FILENAME: ";

uint8_t* font_bytes() { return reinterpret_cast<uint8_t*>(&ocr.font); }

// Reads until the buffer is full or the file ends; a short read is not the
// end, so a file delivered in pieces is read whole.
bool read_font_bytes(uint16_t handle)
{
    uint32_t total = 0;
    bool ok = true;
    while (total < kFontBufferBytes) {
        const int32_t got = dos_read(handle, font_bytes() + total, kFontBufferBytes - total);
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0) break;
        total += static_cast<uint32_t>(got);
    }
    ocr.file.bytes_read = static_cast<uint16_t>(total);
    return ok;
}

}  // namespace

// Prompts for the font file name, then reads the file as font_read does.
// The file stays open for the caller to close.
bool font_load(uint16_t* handle)
{
    read_filename(kFontPrompt, ocr.file.file_name);
    return font_read(handle);
}

// Opens the named file and reads at most 16528 bytes of it into a cleared
// FontBuffer.
//   handle: the open file (also after a failed read, so the caller can close
//           it), or kNoHandle when the open failed.
// Notes:
//   1. A failed open leaves FontBuffer as it was: the previous font survives.
//   2. After a failed read FontBuffer holds zeros and what was read so far.
bool font_read(uint16_t* handle)
{
    const uint16_t opened = dos_open(ocr.file.file_name);
    ocr.file.handle = opened;
    if (handle != nullptr) *handle = opened;
    if (opened == kNoHandle) return false;
    std::memset(font_bytes(), 0, kFontBufferBytes);
    return read_font_bytes(opened);
}

// font_read with the name already held, then close whatever was opened.
//   bytes_read: the count read, on success only.
bool font_reload(uint16_t* bytes_read)
{
    uint16_t handle = kNoHandle;
    bool ok = font_read(&handle);
    if (handle == kNoHandle) return false;
    ok = dos_close(handle) && ok;
    ocr.file.handle = kNoHandle;
    if (ok && bytes_read != nullptr) *bytes_read = ocr.file.bytes_read;
    return ok;
}

// Prompts for a name, then writes the first n bytes of FontBuffer to that
// file as font_write does.
//   n: header, records and end mark: 144 x (records + 1) + 1.
// Notes:
//   1. A count beyond FontBuffer fails before the prompt: there is nothing
//      to write past the buffer.
bool font_save(uint16_t n)
{
    if (n > kFontBufferBytes) return false;
    read_filename(kFontPrompt, ocr.file.file_name);
    return font_write(ocr.file.file_name, n);
}

// Creates (or replaces) the named file and writes the first n bytes of
// FontBuffer; the file is closed whether the write succeeded or not. For
// programs that know the name without asking (a font builder); the name is
// not kept in the file name buffer.
//   name: as the file services take it, any length.
//   n:    header, records and end mark: 144 x (records + 1) + 1.
// Notes:
//   1. A count beyond FontBuffer fails before anything is created.
//   2. A write that stores fewer bytes than asked (a full disk) fails.
bool font_write(const char* name, uint16_t n)
{
    if (n > kFontBufferBytes) return false;
    const uint16_t created = dos_create(name);
    ocr.file.handle = created;
    if (created == kNoHandle) return false;
    const bool written = dos_write(created, font_bytes(), n);
    const bool closed = dos_close(created);
    ocr.file.handle = kNoHandle;
    return written && closed;
}

// Saves an empty font carrying the header of the font in FontBuffer. The
// engine tables are not rebuilt; OCR0 must run before the engine is used.
bool font_new()
{
    ocr.font.header[0] = 0;
    ocr.font.slots[0].mark = kEndMark;
    return font_save(kHeaderBytes + 1);
}
