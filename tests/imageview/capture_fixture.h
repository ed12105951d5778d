// A scripted line codec service for the capture's tests, and the bytes a
// capture should leave: the fake delivers lines of known lengths, words and
// data, so a test can lay out the expected file record by record.
#pragma once

#include <dirent.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "imageview/image_capture.h"
#include "tests/imageview/image_fixture.h"

namespace capture_fixture {

using image_fixture::Bytes;

// The delivery of function 2 number `call` (0 is the first line, before the
// file; call c + 1 is line n = c): lengths from 1 to 180 bytes, a word and
// data bytes of its own.
inline uint16_t line_length(uint32_t call) { return static_cast<uint16_t>(1 + (call * 37) % 180); }
inline uint16_t line_word(uint32_t call) { return static_cast<uint16_t>(0x4000 + call); }
inline uint8_t line_byte(uint32_t call, uint32_t i) { return static_cast<uint8_t>(call * 31 + i * 7 + 3); }

// Line n as the capture must store it: length, word, data.
inline Bytes line_record(uint16_t n)
{
    const uint32_t call = uint32_t{n} + 1;
    Bytes data(line_length(call));
    for (uint32_t i = 0; i < data.size(); ++i) data[i] = line_byte(call, i);
    return image_fixture::record(data, line_word(call));
}

// The file a capture leaves: the header with `row_count`, then the records
// of lines first to last - 1.
inline Bytes captured_file(uint16_t row_count, uint16_t first, uint16_t last)
{
    Bytes b = image_fixture::header(200, row_count);
    for (uint16_t n = first; n < last; ++n) image_fixture::append(b, line_record(n));
    return b;
}

class ScriptedCapture : public LineCodecService {
public:
    uint16_t decode_line(const uint8_t*, uint16_t, uint8_t*, uint16_t) override { return 0; }

    int16_t capture_open() override
    {
        log += "open;";
        return open_result;
    }
    int16_t capture_start(uint8_t zero, uint16_t left_bits, uint16_t width, uint16_t zero16) override
    {
        log += "start " + std::to_string(zero) + " " + std::to_string(left_bits) + " " +
               std::to_string(width) + " " + std::to_string(zero16) + ";";
        return start_result;
    }
    // Delivers what the script says; a length above the room is reported
    // but only the room is filled, as a service that honours the room and
    // lies about the length would do.
    int16_t capture_line(uint8_t* data, uint16_t room, uint16_t* word) override
    {
        const uint32_t call = line_calls++;
        destinations_ok = destinations_ok && data == image_state.record_buffer.data && room == kRecordDataRoom;
        if (call == 0) no_file_before_first_line = !std::filesystem::exists(name);
        int16_t result = static_cast<int16_t>(line_length(call));
        if (call == 0) {
            if (first_result_set) result = first_result;
        } else if (const auto scripted = at_line.find(call - 1); scripted != at_line.end()) {
            result = scripted->second;
        }
        *word = line_word(call);
        if (result > 0) {
            const uint32_t fill = static_cast<uint32_t>(result) < room ? static_cast<uint32_t>(result) : room;
            for (uint32_t i = 0; i < fill; ++i) data[i] = line_byte(call, i);
        }
        return result;
    }
    int16_t capture_stop() override
    {
        if (stop_calls == 0) file_open_at_first_stop = image_state.handle != kNoHandle;
        const uint32_t call = stop_calls++;
        return call < stop_results.size() ? stop_results[call] : stop_after;
    }

    // The first call of function 2 gives this instead of a line.
    void first_gives(int16_t result)
    {
        first_result_set = true;
        first_result = result;
    }

    std::string name = "cap.img";     // the file the capture is to make
    int16_t open_result = 0;
    int16_t start_result = 0;
    std::map<uint32_t, int16_t> at_line;  // line n: function 2 gives this
    std::vector<int16_t> stop_results = {0, 0};
    int16_t stop_after = -1;

    std::string log;
    uint32_t line_calls = 0;
    uint32_t stop_calls = 0;
    bool destinations_ok = true;
    bool no_file_before_first_line = false;
    bool file_open_at_first_stop = false;

private:
    bool first_result_set = false;
    int16_t first_result = 0;
};

inline Bytes file_bytes(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Descriptors this process has open, to see that no file is left open.
inline int open_descriptors()
{
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) return -1;
    while (dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.') ++count;
    closedir(dir);
    return count - 1;  // the directory's own
}

}  // namespace capture_fixture
