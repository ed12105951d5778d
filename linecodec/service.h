// The line codec service, reached by the programs as software interrupt 7Fh:
// one small interface, so that tests can put a fake in its place.
#pragma once

#include <cstdint>

class LineCodecService {
public:
    virtual ~LineCodecService() = default;

    // Function 4, sub-function 0x80: decode one coded line of `length` bytes
    // into `row` (room bytes; bit 7 of each byte the leftmost pixel). Returns
    // the count of decoded bits, saturated at 65535; 0 for an invalid code.
    // Never writes past `room`; the count still says how much the line held.
    virtual uint16_t decode_line(const uint8_t* data, uint16_t length, uint8_t* row,
                                 uint16_t room) = 0;

    // Capture functions 0 to 3 of a simulated scanner.
    virtual int16_t capture_open() = 0;
    virtual int16_t capture_start(uint8_t zero, uint16_t left_bits, uint16_t width,
                                  uint16_t zero16) = 0;
    // Function 2: the next line MH-coded into `data`, which has `room` bytes
    // (the capture passes the 2010 bytes of data room of its line record);
    // *word: the line's number on the page. Never stores past `room`: a line
    // that does not fit is a failure result, never a longer length.
    virtual int16_t capture_line(uint8_t* data, uint16_t room, uint16_t* word) = 0;
    virtual int16_t capture_stop() = 0;
};

// The address in vector 7Fh: the installed service, or nullptr when it is not
// resident (the environment variable LINE_CODEC is "off"). Asked anew each
// time.
LineCodecService* line_codec_vector();

// Put a service in the vector (tests); nullptr puts the built-in one back.
void install_line_codec(LineCodecService* service);
