// Storing the font held in the engine's FontBuffer as a font file, through
// the engine's font writer, so that nothing half-written is ever left under
// the file's name.
#pragma once

#include <cstdint>
#include <string>

constexpr int kMostReferences = 113;

// The records in front of the end mark in FontBuffer, or -1 when the buffer
// holds no end mark (more references than a font file can hold).
int font_record_count();

// Writes the header, the records and the end mark of the font in FontBuffer
// to `path`, replacing an existing file only once the whole font is stored.
//   error: why it failed (more than 113 references, a name the file
//          services cannot spell, the create, write, close or rename).
// Notes:
//   1. The bytes go to a temporary file in the same folder first (an
//      OutputFile), written by font_write, then renamed onto `path`; on any
//      failure the temporary is removed and an existing file of that name
//      is untouched.
//   2. "-" is refused: the font writer writes to a named file.
bool write_font_file(const std::string& path, std::string* error);

// Reads a font file into FontBuffer (at most its first 16528 bytes, as
// font_read does) and validates it with OCR0, then refuses what OCR0 lets
// through but no font writer makes: a header that is not text (after an
// optional 0 byte, bytes of 32 and above up to a 0, zeros after it), bytes
// after the end mark, or a file longer than a font can be.
//   error: why it failed (cannot open or read, no end mark within the
//          buffer, which of those it is).
bool read_font_file(const std::string& path, std::string* error);
