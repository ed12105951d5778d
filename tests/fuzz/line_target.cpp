// One coded line through the line codec service's decoder, into a row of
// the room the reader would pass. The first two input bytes give the room
// (mod 448 bytes, so that a line decoded with the wider room stays within
// the coder's tabled widths); the rest is the coded line.
//
// Checks: nothing is written past the room (the row is a heap block of
// exactly that size); a larger room gives the same count and the same
// leading bytes; no pixel at or past the count of a valid line is black; a
// decoded line coded again decodes to itself; the service gives what the
// decoder gives.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "linecodec/mh_codec.h"
#include "linecodec/service.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr size_t kMoreRoom = 64;

bool pixel(const uint8_t* row, uint32_t x) { return (row[x / 8] >> (7 - x % 8)) & 1; }

void check_line(const uint8_t* data, size_t size)
{
    if (size < 2) return;
    const size_t room = (data[0] | data[1] << 8) % 448;
    const uint8_t* line = data + 2;
    const size_t length = size - 2;

    std::unique_ptr<uint8_t[]> row(new uint8_t[room]);
    const uint16_t count = mh_decode_line(line, length, row.get(), room);

    const size_t wide_room = room + kMoreRoom;
    std::unique_ptr<uint8_t[]> wide(new uint8_t[wide_room]);
    FUZZ_CHECK(mh_decode_line(line, length, wide.get(), wide_room) == count);
    FUZZ_CHECK(std::memcmp(row.get(), wide.get(), room) == 0);
    // An invalid line (count 0) may leave the runs painted before the fault;
    // the reader rejects it by its count alone.
    if (count != 0)
        for (uint32_t x = count; x < wide_room * 8; ++x) FUZZ_CHECK(!pixel(wide.get(), x));

    if (length <= 0xFFFF) {
        unsetenv("LINE_CODEC");
        install_line_codec(nullptr);
        std::unique_ptr<uint8_t[]> served(new uint8_t[room]);
        LineCodecService* service = line_codec_vector();
        FUZZ_CHECK(service != nullptr);
        FUZZ_CHECK(service->decode_line(line, static_cast<uint16_t>(length), served.get(),
                                        static_cast<uint16_t>(room)) == count);
        FUZZ_CHECK(std::memcmp(served.get(), row.get(), room) == 0);
    }

    if (count == 0 || count > wide_room * 8) return;
    const uint32_t worst = mh_worst_line_bytes(count);
    FUZZ_CHECK(worst != 0);
    std::unique_ptr<uint8_t[]> coded(new uint8_t[worst]);
    size_t coded_length = 0;
    FUZZ_CHECK(mh_encode_line(wide.get(), count, coded.get(), worst, &coded_length));
    FUZZ_CHECK(coded_length <= worst);
    std::unique_ptr<uint8_t[]> again(new uint8_t[wide_room]);
    FUZZ_CHECK(mh_decode_line(coded.get(), coded_length, again.get(), wide_room) == count);
    FUZZ_CHECK(std::memcmp(again.get(), wide.get(), wide_room) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    check_line(data, size);
    return 0;
}
