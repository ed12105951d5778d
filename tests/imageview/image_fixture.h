// Small image files for the viewer's tests: headers, raw rows and line
// records assembled byte by byte and written into a scratch directory that
// becomes the current directory, so that names stay short. A fake line
// codec whose coded line is simply the decoded row (bit 7 leftmost) lets a
// test write records by hand.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imageview/image_file.h"
#include "imageview/view.h"
#include "linecodec/service.h"

namespace image_fixture {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// 64 bytes: info words as the capture writes them, then row_bytes and
// row_count, the reserved bytes zero.
inline Bytes header(uint16_t row_bytes, uint16_t row_count)
{
    Bytes b;
    put16(b, 203);
    put16(b, 195);
    put16(b, 12);
    put16(b, 97);
    put16(b, row_bytes);
    put16(b, row_count);
    b.resize(64, 0);
    return b;
}

// A row of the test pattern: bytes 0 and 1 the row number (low, high), the
// rest a mix of row and column, so rows and their order can be told apart.
inline Bytes pattern_row(uint16_t row, uint16_t row_bytes)
{
    Bytes b(row_bytes);
    for (uint16_t i = 0; i < row_bytes; ++i) b[i] = static_cast<uint8_t>(row * 7 + i * 13 + 1);
    if (row_bytes > 0) b[0] = static_cast<uint8_t>(row & 0xFF);
    if (row_bytes > 1) b[1] = static_cast<uint8_t>(row >> 8);
    return b;
}

inline void append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

// Header and `rows` raw pattern rows.
inline Bytes raw_file(uint16_t row_bytes, uint16_t row_count, uint16_t rows)
{
    Bytes b = header(row_bytes, row_count);
    for (uint16_t r = 0; r < rows; ++r) append(b, pattern_row(r, row_bytes));
    return b;
}

// The byte with its bits in the other order, bit by bit.
inline uint8_t mirrored(uint8_t v)
{
    uint8_t m = 0;
    for (int bit = 0; bit < 8; ++bit) m = static_cast<uint8_t>((m << 1) | ((v >> bit) & 1));
    return m;
}

// One line record: prefix (length, line_info) and data.
inline Bytes record(const Bytes& data, uint16_t line_info = 0x5A5A)
{
    Bytes b;
    put16(b, static_cast<uint16_t>(data.size()));
    put16(b, line_info);
    append(b, data);
    return b;
}

// A record that the identity codec decodes to `row` (bit 0 leftmost).
inline Bytes identity_record(const Bytes& row)
{
    Bytes data(row.size());
    for (size_t i = 0; i < row.size(); ++i) data[i] = mirrored(row[i]);
    return record(data);
}

// Header and `rows` pattern rows as identity-coded records, with or without
// a closing zero-length record.
inline Bytes identity_file(uint16_t row_bytes, uint16_t row_count, uint16_t rows, bool closing)
{
    Bytes b = header(row_bytes, row_count);
    for (uint16_t r = 0; r < rows; ++r) append(b, identity_record(pattern_row(r, row_bytes)));
    if (closing) append(b, record({}));
    return b;
}

// A line codec whose coded line is the decoded row itself: it copies what
// fits the room and counts 8 bits for every coded byte. A test can make one
// call report another count. It remembers where and with what room the last
// line was decoded.
class IdentityCodec : public LineCodecService {
public:
    uint16_t decode_line(const uint8_t* data, uint16_t length, uint8_t* row, uint16_t room) override
    {
        ++calls;
        last_row = row;
        last_room = room;
        rooms_seen_ok = rooms_seen_ok && room == expected_room;
        std::memcpy(row, data, length < room ? length : room);
        if (calls == odd_call) return odd_bits;
        const uint32_t bits = uint32_t{length} * 8;
        return static_cast<uint16_t>(bits > 65535 ? 65535 : bits);
    }
    int16_t capture_open() override { return -1; }
    int16_t capture_start(uint8_t, uint16_t, uint16_t, uint16_t) override { return -1; }
    int16_t capture_line(uint8_t*, uint16_t, uint16_t*) override { return -1; }
    int16_t capture_stop() override { return -1; }

    int calls = 0;
    int odd_call = -1;  // this call (1 = first) returns odd_bits
    uint16_t odd_bits = 0;
    const uint8_t* last_row = nullptr;
    uint16_t last_room = 0;
    uint16_t expected_room = 0;
    bool rooms_seen_ok = true;
};

// A scratch directory as the current directory for the test's lifetime;
// the viewer's state and steps reset, the codec neither installed nor
// resident (raw reading) until the test says otherwise.
class ScratchImages {
public:
    ScratchImages()
    {
        char pattern[] = "/tmp/imageview-test-XXXXXX";
        dir_ = mkdtemp(pattern);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        image_state = ImageState{};
        view_steps = ViewSteps{};
        raw_reading();
    }
    ~ScratchImages()
    {
        install_line_codec(nullptr);
        unsetenv("LINE_CODEC");
        if (image_state.handle != kNoHandle) dos_close(image_state.handle);
        image_state = ImageState{};
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }

    void write(const std::string& name, const Bytes& bytes) const
    {
        std::ofstream out(dir_ / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // The service as absent: every file read as raw rows.
    static void raw_reading()
    {
        install_line_codec(nullptr);
        setenv("LINE_CODEC", "off", 1);
    }
    // The given service resident.
    static void coded_reading(LineCodecService* codec)
    {
        unsetenv("LINE_CODEC");
        install_line_codec(codec);
    }

    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
    std::filesystem::path old_;
};

// Opens `name` as image_load does after the name has been typed.
inline bool open_image(const std::string& name)
{
    std::strncpy(image_state.file_name, name.c_str(), kFileNameLength);
    image_state.file_name[kFileNameLength] = 0;
    return image_open_file();
}

inline Bytes held_row(uint16_t row)
{
    const uint8_t* p = image_row(row);
    return Bytes(p, p + image_state.header.row_bytes);
}

inline bool all_zero_from(uint32_t offset)
{
    for (uint32_t i = offset; i < kRowBufferBytes; ++i)
        if (image_state.row_buffer[i] != 0) return false;
    return true;
}

}  // namespace image_fixture
