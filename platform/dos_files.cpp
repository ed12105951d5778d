#include "platform/dos_files.h"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <fcntl.h>
#include <unistd.h>

#include "platform/cp437.h"
#include "platform/utf8_locale.h"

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

}  // namespace

uint16_t dos_open(const char* name)
{
    return open_with(name, O_RDONLY);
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
    uint32_t done = 0;
    // A short count means the end of the file to the callers, so a pipe or a
    // device that delivers in pieces is read until the count or the end.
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
    return ::lseek(handle, 0, SEEK_SET) == 0;
}

bool dos_close(uint16_t handle)
{
    if (handle == kNoHandle) return false;
    // Linux releases the descriptor even when close is interrupted; a retry
    // could close a descriptor opened meanwhile.
    return ::close(handle) == 0 || errno == EINTR;
}
