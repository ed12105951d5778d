// The built-in line codec service and the vector that reaches it.

#include "linecodec/service.h"

#include <cstdlib>
#include <cstring>

#include "linecodec/mh_codec.h"
#include "linecodec/scanner.h"

namespace {

// Passes decoding to the line decoder and capture calls to the scanner, holding no state itself:
// the capture's phase and page live in the scanner's one static state.
class BuiltinLineCodec final : public LineCodecService {
public:
    uint16_t decode_line(const uint8_t* data, uint16_t length, uint8_t* row,
                         uint16_t room) override {
        return mh_decode_line(data, length, row, room);
    }
    int16_t capture_open() override { return scanner_open(); }
    // The unnamed first and last arguments are ignored, whatever their value.
    int16_t capture_start(uint8_t, uint16_t left_bits, uint16_t width, uint16_t) override {
        return scanner_start(left_bits, width);
    }
    int16_t capture_line(uint8_t* data, uint16_t room, uint16_t* word) override {
        return scanner_line(data, room, word);
    }
    int16_t capture_stop() override { return scanner_stop(); }
};

struct CodecVector {
    BuiltinLineCodec builtin;
    LineCodecService* installed;  // nullptr: the built-in service
};

// Static storage starts zeroed, so the built-in service answers until another is installed.
CodecVector codec_vector;

}  // namespace

LineCodecService* line_codec_vector() {
    const char* mode = std::getenv("LINE_CODEC");
    // Tested before the pointer, so "off" hides an installed service too; "OFF" or an unset
    // variable does not.
    if (mode && std::strcmp(mode, "off") == 0) return nullptr;
    return codec_vector.installed ? codec_vector.installed : &codec_vector.builtin;
}

// Only the pointer is kept, so the service must outlive its stay here.
void install_line_codec(LineCodecService* service) { codec_vector.installed = service; }
