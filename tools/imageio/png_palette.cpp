#include "tools/imageio/png_palette.h"

#include <libdeflate.h>

#include <cstring>
#include <vector>

#include "tools/imageio/page_limits.h"

namespace {

// ---- Deflate with the fixed codes, literals and runs only ------------------

// A code of the fixed literal/length alphabet or a whole run's copy, its
// bits in the order they go out (deflate sends a code's top bit first, into
// the low end of the stream), and their count.
struct Code {
    uint32_t bits;
    uint32_t length;
};

constexpr uint32_t reversed(uint32_t code, uint32_t length)
{
    uint32_t out = 0;
    for (uint32_t i = 0; i < length; ++i) out |= (code >> i & 1) << (length - 1 - i);
    return out;
}

// The fixed code of literal/length symbol s (0-287).
constexpr Code fixed_code(uint32_t s)
{
    if (s < 144) return {reversed(0x30 + s, 8), 8};
    if (s < 256) return {reversed(0x190 + s - 144, 9), 9};
    if (s < 280) return {reversed(s - 256, 7), 7};
    return {reversed(0xC0 + s - 280, 8), 8};
}

constexpr uint32_t kShortestCopy = 3;
constexpr uint32_t kLongestCopy = 258;
constexpr uint32_t kEndOfBlock = 256;

// Copies of 3 to 258 bytes from one byte back: the length's symbol and
// extra bits, then distance code 0 (five 0 bits, no extra bits).
struct CopyCodes {
    Code copy[kLongestCopy + 1];
    constexpr CopyCodes() : copy{}
    {
        constexpr uint32_t kBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        constexpr uint32_t kExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        for (uint32_t length = kShortestCopy; length <= kLongestCopy; ++length) {
            uint32_t i = 0;
            while (i + 1 < 29 && kBase[i + 1] <= length) ++i;
            const Code symbol = fixed_code(257 + i);
            copy[length] = {symbol.bits | (length - kBase[i]) << symbol.length, symbol.length + kExtra[i] + 5};
        }
    }
};
constexpr CopyCodes kCopyCodes;

struct LiteralCodes {
    Code literal[256];
    constexpr LiteralCodes() : literal{}
    {
        for (uint32_t b = 0; b < 256; ++b) literal[b] = fixed_code(b);
    }
};
constexpr LiteralCodes kLiteralCodes;

// Bits into a growing byte vector, first bit into the low end of a byte.
class BitSink {
public:
    explicit BitSink(std::vector<uint8_t>* out) : out_(out) {}

    void put(Code code)  // at most 26 bits
    {
        pending_ |= uint64_t{code.bits} << count_;
        count_ += code.length;
        if (count_ >= 32) {
            const uint32_t word = static_cast<uint32_t>(pending_);
            const size_t at = out_->size();
            out_->resize(at + 4);
            std::memcpy(out_->data() + at, &word, 4);  // little-endian, as the stream is
            pending_ >>= 32;
            count_ -= 32;
        }
    }
    // The last bits, padded with 0 bits to a byte.
    void finish()
    {
        for (; count_ > 0; count_ = count_ > 8 ? count_ - 8 : 0) {
            out_->push_back(static_cast<uint8_t>(pending_));
            pending_ >>= 8;
        }
    }

private:
    std::vector<uint8_t>* out_;
    uint64_t pending_ = 0;
    uint32_t count_ = 0;
};

uint64_t load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// How many bytes from `from` on, up to `end`, equal `byte`.
size_t run_length(const uint8_t* from, const uint8_t* end, uint8_t byte)
{
    const uint64_t spread = 0x0101010101010101ull * byte;
    const uint8_t* p = from;
    for (; end - p >= 8; p += 8) {
        const uint64_t differ = load64(p) ^ spread;
        if (differ != 0) return static_cast<size_t>(p - from) + static_cast<size_t>(__builtin_ctzll(differ) / 8);
    }
    while (p < end && *p == byte) ++p;
    return static_cast<size_t>(p - from);
}

// Bytes as runs: each run of one byte is a literal, then copies of the byte
// before (at most 258 bytes a copy) while at least 3 bytes are left.
void code_bytes(const uint8_t* data, size_t size, BitSink* sink)
{
    const uint8_t* end = data + size;
    for (const uint8_t* p = data; p < end;) {
        const uint8_t byte = *p;
        size_t rest = run_length(p + 1, end, byte);
        sink->put(kLiteralCodes.literal[byte]);
        p += 1 + rest;
        while (rest >= kShortestCopy) {
            // A copy that would leave 1 or 2 bytes leaves 3 instead, for one
            // more copy.
            size_t length = rest <= kLongestCopy ? rest : kLongestCopy;
            if (rest - length != 0 && rest - length < kShortestCopy) length = rest - kShortestCopy;
            sink->put(kCopyCodes.copy[length]);
            rest -= length;
        }
        for (; rest > 0; --rest) sink->put(kLiteralCodes.literal[byte]);
    }
}

// ---- Rows --------------------------------------------------------------

constexpr uint8_t kFilterNone = 0;
constexpr uint8_t kFilterUp = 2;

// The bytes of row that equal the row above, counted 8 at a time.
size_t bytes_like_above(const uint8_t* row, const uint8_t* above, uint32_t width)
{
    size_t same = 0;
    uint32_t x = 0;
    for (; x + 8 <= width; x += 8) same += load64(row + x) == load64(above + x) ? 8 : 0;
    for (; x < width; ++x) same += row[x] == above[x];
    return same;
}

// The filter byte and the filtered row into line (width + 1 bytes): "up"
// where at least half the row repeats the row above, since its differences
// are then mostly 0 bytes in long runs; else the row itself, whose colours
// run on.
void filter_row(const uint8_t* row, const uint8_t* above, uint32_t width, uint8_t* line)
{
    if (above != nullptr && 2 * bytes_like_above(row, above, width) >= width) {
        line[0] = kFilterUp;
        for (uint32_t x = 0; x < width; ++x) line[1 + x] = static_cast<uint8_t>(row[x] - above[x]);
    } else {
        line[0] = kFilterNone;
        std::memcpy(line + 1, row, width);
    }
}

// The zlib stream of the filtered rows: its header (deflate, a 32 KB window,
// the fastest coding), one final block of the fixed codes, and the Adler-32
// of the filtered bytes.
std::vector<uint8_t> image_stream(uint32_t width, uint32_t height, const uint8_t* index)
{
    std::vector<uint8_t> stream = {0x78, 0x01};
    stream.reserve(size_t{height} * (width / 8 + 16));
    BitSink sink(&stream);
    sink.put({1 | 1 << 1, 3});  // the last block; fixed codes
    std::vector<uint8_t> line(size_t{width} + 1);
    uint32_t adler = 1;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = index + size_t{y} * width;
        filter_row(row, y == 0 ? nullptr : row - width, width, line.data());
        code_bytes(line.data(), line.size(), &sink);
        adler = libdeflate_adler32(adler, line.data(), line.size());
    }
    sink.put(fixed_code(kEndOfBlock));
    sink.finish();
    for (int shift = 24; shift >= 0; shift -= 8) stream.push_back(static_cast<uint8_t>(adler >> shift));
    return stream;
}

// ---- The file ------------------------------------------------------------

void put32(std::vector<uint8_t>* out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(v >> shift));
}

// A chunk: its length, type and data, and the CRC of type and data.
void put_chunk(std::vector<uint8_t>* file, const char type[5], const uint8_t* data, size_t size)
{
    put32(file, static_cast<uint32_t>(size));
    const size_t start = file->size();
    file->insert(file->end(), type, type + 4);
    file->insert(file->end(), data, data + size);
    put32(file, libdeflate_crc32(0, file->data() + start, size + 4));
}

bool indices_in_palette(const uint8_t* index, size_t count, unsigned colours)
{
    if (colours >= 256) return true;
    uint8_t highest = 0;
    for (size_t i = 0; i < count; ++i) highest = index[i] > highest ? index[i] : highest;
    return highest < colours;
}

}  // namespace

bool write_png_palette(uint32_t width, uint32_t height, const uint8_t* palette, unsigned colours,
                       const uint8_t* index, FILE* out, std::string* error)
{
    if (width == 0 || height == 0 || width > kMaxPageSide || height > kMaxPageSide) {
        *error = "cannot write a PNG of " + std::to_string(width) + " x " + std::to_string(height);
        return false;
    }
    if (colours == 0 || colours > 256 || !indices_in_palette(index, size_t{width} * height, colours)) {
        *error = "a pixel's colour is not in the palette";
        return false;
    }
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    put32(&header, width);
    put32(&header, height);
    header.insert(header.end(), {8, 3, 0, 0, 0});  // 8-bit palette indices, deflate, adaptive filters, no interlace
    put_chunk(&file, "IHDR", header.data(), header.size());
    put_chunk(&file, "PLTE", palette, size_t{colours} * 3);
    const std::vector<uint8_t> stream = image_stream(width, height, index);
    put_chunk(&file, "IDAT", stream.data(), stream.size());
    put_chunk(&file, "IEND", nullptr, 0);
    if (std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::ferror(out)) {
        *error = "write error";
        return false;
    }
    return true;
}
