// The DOS file services as POSIX calls. Handles are 16-bit; kNoHandle means no
// open file. Names are CP437 bytes, zero-terminated, used as typed relative to
// the current directory.
#pragma once

#include <cstdint>

constexpr uint16_t kNoHandle = 0xFFFF;

// Files opened for reading are read ahead through a few fixed buffers, as the
// DOS sector buffers did, so that small reads (a record's prefix, then its
// data) cost no system call each. Handles from dos_open are closed with
// dos_close, which gives the buffer back.
constexpr uint32_t kReadAheadBytes = 8192;
constexpr int kReadAheadSlots = 4;

struct ReadAhead {
    int32_t handle = -1;  // -1: slot free
    uint32_t start = 0;   // next byte to hand out
    uint32_t end = 0;     // bytes held
    uint8_t bytes[kReadAheadBytes] = {};
};

// The read-ahead buffers; a test resets them with `dos_file_state = DosFileState{}`.
struct DosFileState {
    ReadAhead slots[kReadAheadSlots];
};
extern DosFileState dos_file_state;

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
