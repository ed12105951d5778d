#include "platform/dos_files.h"

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstring>
#include <cstddef>
#include <fcntl.h>
#include <unistd.h>

#include "platform/utf8_locale.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace {

// Room for the longest path the file system takes; a name that does not fit
// once converted cannot be opened anyway.
constexpr size_t kNameRoom = PATH_MAX;

// The name as the file system spells it: CP437 bytes above 127 become UTF-8
// on a UTF-8 locale and stay single bytes otherwise. False when too long.
bool file_system_name(const char* name, char (&out)[kNameRoom])
{
    const bool utf8 = utf8_locale();
    size_t length = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p) {
        char encoded[4];
        size_t count = 1;
        encoded[0] = static_cast<char>(*p);
        if (utf8 && *p >= 0x80) count = utf8_encode(cp437_to_unicode(*p), encoded);
        if (length + count >= kNameRoom) return false;
        for (size_t i = 0; i < count; ++i) out[length++] = encoded[i];
    }
    out[length] = '\0';
    return true;
}

uint16_t open_with(const char* name, int flags)
{
    char path[kNameRoom];
    if (name == nullptr || !file_system_name(name, path)) return kNoHandle;
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return kNoHandle;
    if (fd >= kNoHandle) {  // a handle the 16-bit interface cannot name
        ::close(fd);
        return kNoHandle;
    }
    return static_cast<uint16_t>(fd);
}

ReadAhead* read_ahead_of(uint16_t handle)
{
    for (ReadAhead& slot : dos_file_state.slots)
        if (slot.handle == handle) return &slot;
    return nullptr;
}

void release_read_ahead(uint16_t handle)
{
    if (ReadAhead* slot = read_ahead_of(handle)) *slot = ReadAhead{};
}

// Reads straight into the caller's buffer until the count or the end. A
// short count means the end of the file to the callers, so a pipe or a
// device that delivers in pieces is read until the count or the end.
int32_t read_direct(uint16_t handle, char* at, uint32_t count)
{
    uint32_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(handle, at + done, count - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (got == 0) break;
        done += static_cast<uint32_t>(got);
    }
    return static_cast<int32_t>(done);
}

// One read of what the file has ready, up to the slot's size: the bytes
// now held, 0 at the end of the file, -1 on an error.
ssize_t fill_read_ahead(ReadAhead* slot)
{
    ssize_t got;
    do {
        got = ::read(slot->handle, slot->bytes, kReadAheadBytes);
    } while (got < 0 && errno == EINTR);
    slot->start = 0;
    slot->end = got > 0 ? static_cast<uint32_t>(got) : 0;
    return got;
}

}  // namespace

DosFileState dos_file_state;

uint16_t dos_open(const char* name)
{
    const uint16_t handle = open_with(name, O_RDONLY);
    if (handle == kNoHandle) return handle;
    release_read_ahead(handle);  // a descriptor closed behind our back
    for (ReadAhead& slot : dos_file_state.slots) {
        if (slot.handle < 0) {
            slot = ReadAhead{};
            slot.handle = handle;
            break;
        }
    }
    return handle;
}

uint16_t dos_create(const char* name)
{
    return open_with(name, O_WRONLY | O_CREAT | O_TRUNC);
}

int32_t dos_read(uint16_t handle, void* buffer, uint32_t count)
{
    if (handle == kNoHandle) return -1;
    if (count > INT32_MAX) count = INT32_MAX;
    char* at = static_cast<char*>(buffer);
    ReadAhead* slot = read_ahead_of(handle);
    if (slot == nullptr) return read_direct(handle, at, count);
    uint32_t done = 0;
    while (done < count) {
        if (slot->start == slot->end) {
            // A request as large as the buffer gains nothing from a copy.
            if (count - done >= kReadAheadBytes) {
                const int32_t got = read_direct(handle, at + done, count - done);
                if (got < 0) return -1;
                return static_cast<int32_t>(done + static_cast<uint32_t>(got));
            }
            const ssize_t got = fill_read_ahead(slot);
            if (got < 0) return -1;
            if (got == 0) break;
        }
        const uint32_t take = std::min(count - done, slot->end - slot->start);
        std::memcpy(at + done, slot->bytes + slot->start, take);
        slot->start += take;
        done += take;
    }
    return static_cast<int32_t>(done);
}

bool dos_write(uint16_t handle, const void* buffer, uint32_t count)
{
    if (handle == kNoHandle) return false;
    const char* at = static_cast<const char*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        const ssize_t put = ::write(handle, at + done, count - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (put == 0) return false;
        done += static_cast<uint32_t>(put);
    }
    return true;
}

bool dos_rewind(uint16_t handle)
{
    if (handle == kNoHandle) return false;
    if (ReadAhead* slot = read_ahead_of(handle)) slot->start = slot->end = 0;
    return ::lseek(handle, 0, SEEK_SET) == 0;
}

bool dos_close(uint16_t handle)
{
    if (handle == kNoHandle) return false;
    release_read_ahead(handle);
    // Linux releases the descriptor even when close is interrupted; a retry
    // could close a descriptor opened meanwhile.
    return ::close(handle) == 0 || errno == EINTR;
}
