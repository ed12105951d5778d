// PBM page reader: the file is streamed through one fixed buffer, so a plain
// P1 page of several megapixels needs no room beyond the page itself.

#include "linecodec/pbm_page.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct PbmInput {
    int fd;
    size_t next;
    size_t filled;
    bool ended;  // the end of the file or a read error was met
    uint8_t buffer[1 << 16];
};

PbmInput input;

// Bytes in the buffer, reading more when it is empty; false at the end of the
// file or on a read error.
bool fill() {
    if (input.next < input.filled) return true;
    if (input.ended) return false;
    ssize_t got;
    do {
        got = ::read(input.fd, input.buffer, sizeof input.buffer);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        input.ended = true;
        return false;
    }
    input.next = 0;
    input.filled = size_t(got);
    return true;
}

// The next byte of the file, or -1 at its end or on a read error.
int next_byte() { return fill() ? input.buffer[input.next++] : -1; }

// Give back the byte next_byte just returned (never -1).
void unread_byte() { --input.next; }

bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The first byte that is neither white space nor part of a comment.
int skip_space(int c) {
    for (;;) {
        if (c == '#') {
            do c = next_byte();
            while (c != '\n' && c != '\r' && c != -1);
        } else if (!is_space(c)) {
            return c;
        }
        c = next_byte();
    }
}

// A decimal number of the header, at most `limit`; *after gets the byte that
// ended it. Returns false on no digits or a value above the limit.
bool read_number(uint32_t limit, uint32_t* value, int* after) {
    int c = skip_space(next_byte());
    if (c < '0' || c > '9') return false;
    uint64_t v = 0;
    while (c >= '0' && c <= '9') {
        v = v * 10 + uint64_t(c - '0');
        if (v > limit) return false;
        c = next_byte();
    }
    *value = uint32_t(v);
    *after = c;
    return true;
}

bool read_raster_p4(uint8_t* pixels, size_t bytes) {
    size_t done = 0;
    while (done < bytes) {
        if (!fill()) return false;
        size_t take = input.filled - input.next;
        if (take > bytes - done) take = bytes - done;
        std::memcpy(pixels + done, input.buffer + input.next, take);
        input.next += take;
        done += take;
    }
    return true;
}

bool read_raster_p1(uint8_t* pixels, uint32_t width, uint32_t height, size_t row_bytes) {
    std::memset(pixels, 0, row_bytes * height);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = pixels + row_bytes * y;
        for (uint32_t x = 0; x < width; ++x) {
            const int c = skip_space(next_byte());
            if (c == '1') row[x >> 3] |= uint8_t(0x80 >> (x & 7));
            else if (c != '0') return false;
        }
    }
    return true;
}

bool read_page(uint8_t* pixels, size_t capacity, uint32_t max_width, uint32_t max_height,
               uint32_t* width, uint32_t* height) {
    if (next_byte() != 'P') return false;
    const int kind = next_byte();
    if (kind != '1' && kind != '4') return false;
    // The magic number must be followed by white space or a comment.
    const int c = next_byte();
    if (!is_space(c) && c != '#') return false;
    if (c == '#') unread_byte();  // leave the comment to the number reader
    uint32_t w = 0, h = 0;
    int after = 0;
    if (!read_number(max_width, &w, &after) || (!is_space(after) && after != '#')) return false;
    if (after == '#') unread_byte();
    if (!read_number(max_height, &h, &after)) return false;
    if (w == 0 || h == 0) return false;
    const size_t row_bytes = (size_t(w) + 7) / 8;
    if (h > capacity / row_bytes) return false;
    if (kind == '1') {
        // Plain pixels may follow the height after any white space, even none
        // other than a comment.
        if (after == '#' || (after >= 0 && !is_space(after))) unread_byte();
        if (!read_raster_p1(pixels, w, h, row_bytes)) return false;
    } else {
        // One white space byte (or a comment up to its line break) ends the
        // header; the raster begins right after it.
        if (after == '#') {
            int skip;
            do skip = next_byte();
            while (skip != '\n' && skip != '\r' && skip != -1);
            if (skip == -1) return false;
        } else if (!is_space(after)) {
            return false;
        }
        if (!read_raster_p4(pixels, row_bytes * h)) return false;
        if (w & 7) {
            const uint8_t keep = uint8_t(0xFF << (8 - (w & 7)));
            for (uint32_t y = 0; y < h; ++y) pixels[row_bytes * y + row_bytes - 1] &= keep;
        }
    }
    *width = w;
    *height = h;
    return true;
}

}  // namespace

bool pbm_read_page(const char* path, uint8_t* pixels, size_t capacity, uint32_t max_width,
                   uint32_t max_height, uint32_t* width, uint32_t* height) {
    int fd;
    do {
        fd = ::open(path, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    input.fd = fd;
    input.next = 0;
    input.filled = 0;
    input.ended = false;
    const bool ok = read_page(pixels, capacity, max_width, max_height, width, height);
    ::close(fd);
    input.fd = -1;
    return ok;
}
