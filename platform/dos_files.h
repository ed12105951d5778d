// The DOS file services as POSIX calls. Handles are 16-bit; kNoHandle means no
// open file. Names are CP437 bytes, zero-terminated, used as typed relative to
// the current directory.
#pragma once

#include <cstdint>

constexpr uint16_t kNoHandle = 0xFFFF;

// Open for reading. kNoHandle on failure.
uint16_t dos_open(const char* name);
// Create for writing, replacing an existing file. kNoHandle on failure.
uint16_t dos_create(const char* name);
// Read up to count bytes; the count read (0 at end of file), or -1 on error.
int32_t dos_read(uint16_t handle, void* buffer, uint32_t count);
// Write count bytes; false on an error or when fewer bytes were stored.
bool dos_write(uint16_t handle, const void* buffer, uint32_t count);
// Move the file position to the start.
bool dos_rewind(uint16_t handle);
bool dos_close(uint16_t handle);
