// The vector of the line codec service: residency and the installed service.

#include "linecodec/service.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The tests change the LINE_CODEC variable and the installed service, then compare the pointers
// line_codec_vector() returns. Both settings outlive a test, so the fixture clears them
// afterwards. NullCodec is compared by address only; its methods are never called here.
class NullCodec : public LineCodecService {
public:
    uint16_t decode_line(const uint8_t*, uint16_t, uint8_t*, uint16_t) override { return 7; }
    int16_t capture_open() override { return -9; }
    int16_t capture_start(uint8_t, uint16_t, uint16_t, uint16_t) override { return -9; }
    int16_t capture_line(uint8_t*, uint16_t, uint16_t*) override { return -9; }
    int16_t capture_stop() override { return -1; }
};

class CodecVector : public ::testing::Test {
protected:
    void TearDown() override {
        unsetenv("LINE_CODEC");
        install_line_codec(nullptr);
    }
};

TEST_F(CodecVector, ResidentUnlessLineCodecIsOff) {
    unsetenv("LINE_CODEC");
    LineCodecService* builtin = line_codec_vector();
    ASSERT_NE(builtin, nullptr);
    // The codes 1011, 10 and 000111 take 12 bits and the last four are padding; the runs add up to
    // 8 pixels, 00001110, hence the row 0x0E.
    const uint8_t line[] = {0xB8, 0x70};  // W4 B3 W1
    uint8_t row = 0;
    EXPECT_EQ(builtin->decode_line(line, 2, &row, 1), 8);
    EXPECT_EQ(row, 0x0E);

    setenv("LINE_CODEC", "off", 1);
    EXPECT_EQ(line_codec_vector(), nullptr);
    // Asked anew each time.
    for (const char* value : {"on", "", "offline", "0"}) {
        // "offline" would fail a prefix match on "off", and an empty value must behave like an
        // unset one.
        setenv("LINE_CODEC", value, 1);
        EXPECT_EQ(line_codec_vector(), builtin) << value;
    }
}

TEST_F(CodecVector, InstalledServiceTakesThePlaceOfTheBuiltIn) {
    LineCodecService* builtin = line_codec_vector();
    NullCodec fake;
    install_line_codec(&fake);
    EXPECT_EQ(line_codec_vector(), &fake);
    // "off" wins even over an installed service.
    setenv("LINE_CODEC", "off", 1);
    EXPECT_EQ(line_codec_vector(), nullptr);
    unsetenv("LINE_CODEC");
    // Installing null brings back the same built-in object.
    install_line_codec(nullptr);
    EXPECT_EQ(line_codec_vector(), builtin);
}

}  // namespace
