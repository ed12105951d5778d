#include "tools/imageio/png_direct.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <libdeflate.h>
#include <vector>

#include "tools/imageio/page_limits.h"
#include "tools/imageio/page_sink.h"

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// libpng's own ceilings: its default limit on a side, and on any chunk's
// length (beyond which it refuses the chunk). A file past them is its to
// judge.
constexpr uint32_t kLibpngMostSide = 1000000;
constexpr uint32_t kLibpngMostChunk = 8000000;
// Deflate gives back at most 1032 bytes a byte.
constexpr uint64_t kDeflateMostRatio = 1032;
constexpr uint64_t kDeflateSlack = 4096;
// The inflated rows are held whole; a page beyond this (past a 600 dpi A4
// page in grey) goes row by row through libpng instead.
constexpr uint64_t kMostDirectBytes = uint64_t{64} << 20;

enum Colour : uint8_t { grey = 0, rgb = 2, rgba = 6 };

struct Header {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t depth = 0;
    uint8_t colour = 0;
    uint32_t channels = 0;
    size_t row_bytes = 0;  // without the filter byte
};

uint32_t be32(const uint8_t* p)
{
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

bool is_letter(uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool crc_matches(const uint8_t* chunk, uint32_t length)
{
    return libdeflate_crc32(0, chunk + 4, size_t{length} + 4) == be32(chunk + 8 + length);
}

bool same_type(const uint8_t* chunk, const char* type)
{
    return std::memcmp(chunk + 4, type, 4) == 0;
}

// The header of the kinds read here.
bool take_header(const uint8_t* chunk, uint32_t length, Header* h)
{
    if (length != 13 || !same_type(chunk, "IHDR") || !crc_matches(chunk, length)) return false;
    const uint8_t* d = chunk + 8;
    h->width = be32(d);
    h->height = be32(d + 4);
    h->depth = d[8];
    h->colour = d[9];
    if (d[10] != 0 || d[11] != 0 || d[12] != 0) return false;  // deflate, adaptive filters, no interlace
    if (h->width == 0 || h->height == 0 || h->width > kLibpngMostSide || h->height > kLibpngMostSide) return false;
    if (h->colour == grey && (h->depth == 1 || h->depth == 8))
        h->channels = 1;
    else if (h->colour == rgb && h->depth == 8)
        h->channels = 3;
    else if (h->colour == rgba && h->depth == 8)
        h->channels = 4;
    else
        return false;
    h->row_bytes = (size_t{h->width} * h->channels * h->depth + 7) / 8;
    return true;
}

// The deflate stream of the file's IDAT chunks, joined when there are
// several. False when a chunk is cut short or its checksum fails, when
// the chunks before the data hold anything that changes the reading (a
// palette, transparency, a critical chunk of another kind), or when the
// IDAT chunks are not one run.
bool take_stream(const uint8_t* data, size_t size, Header* h, std::vector<uint8_t>* joined,
                 const uint8_t** stream, size_t* stream_size)
{
    size_t at = 8;
    bool header_seen = false;
    size_t idat_chunks = 0;
    while (size - at >= 12) {
        const uint8_t* chunk = data + at;
        const uint32_t length = be32(chunk);
        if (length > kLibpngMostChunk || size - at - 12 < length) return false;
        for (int i = 4; i < 8; ++i)
            if (!is_letter(chunk[i])) return false;
        const bool idat = same_type(chunk, "IDAT");
        if (!header_seen) {
            if (!take_header(chunk, length, h)) return false;
            header_seen = true;
        } else if (idat) {
            if (!crc_matches(chunk, length)) return false;
            if (idat_chunks == 0) {
                *stream = chunk + 8;
                *stream_size = length;
            } else {
                if (idat_chunks == 1) joined->assign(*stream, *stream + *stream_size);
                joined->insert(joined->end(), chunk + 8, chunk + 8 + length);
            }
            ++idat_chunks;
        } else if (idat_chunks > 0) {
            break;  // the data ends with its run of chunks; what follows is not read
        } else if ((chunk[4] & 0x20) == 0 || same_type(chunk, "tRNS")) {
            return false;  // a critical chunk (palette, end) or transparency before the data
        }
        at += size_t{length} + 12;
    }
    if (idat_chunks == 0) return false;
    if (idat_chunks > 1) {
        *stream = joined->data();
        *stream_size = joined->size();
    }
    return true;
}

uint8_t paeth(uint8_t a, uint8_t b, uint8_t c)
{
    const int pa = std::abs(int{b} - int{c});
    const int pb = std::abs(int{a} - int{c});
    const int pc = std::abs(int{a} + int{b} - 2 * int{c});
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// One row back from its filter; `prev` is the row above (zeros for the
// first), `bpp` the bytes a pixel (1 for 1-bit rows).
template <size_t bpp>
void unfilter(uint8_t filter, const uint8_t* raw, const uint8_t* prev, uint8_t* cur, size_t n)
{
    switch (filter) {
    case 0: std::memcpy(cur, raw, n); break;
    case 1:
        std::memcpy(cur, raw, std::min(n, bpp));
        for (size_t i = bpp; i < n; ++i) cur[i] = static_cast<uint8_t>(raw[i] + cur[i - bpp]);
        break;
    case 2:
        for (size_t i = 0; i < n; ++i) cur[i] = static_cast<uint8_t>(raw[i] + prev[i]);
        break;
    case 3:
        for (size_t i = 0; i < std::min(n, bpp); ++i) cur[i] = static_cast<uint8_t>(raw[i] + (prev[i] >> 1));
        for (size_t i = bpp; i < n; ++i)
            cur[i] = static_cast<uint8_t>(raw[i] + ((unsigned{cur[i - bpp]} + prev[i]) >> 1));
        break;
    default:
        for (size_t i = 0; i < std::min(n, bpp); ++i) cur[i] = static_cast<uint8_t>(raw[i] + prev[i]);
        for (size_t i = bpp; i < n; ++i) {
            // Under a row of one grey the predictor is the left neighbour,
            // as it is across most of a page's paper.
            const uint8_t a = cur[i - bpp], b = prev[i], c = prev[i - bpp];
            cur[i] = static_cast<uint8_t>(raw[i] + (b == c ? a : paeth(a, b, c)));
        }
        break;
    }
}

void unfilter_row(const Header& h, const uint8_t* line, const uint8_t* prev, uint8_t* cur)
{
    switch (h.channels * h.depth / 8) {
    case 3: unfilter<3>(line[0], line + 1, prev, cur, h.row_bytes); break;
    case 4: unfilter<4>(line[0], line + 1, prev, cur, h.row_bytes); break;
    default: unfilter<1>(line[0], line + 1, prev, cur, h.row_bytes); break;
    }
}

// The rows unfiltered in place, one after the other, each handed to
// `take`: a row's raw bytes are read before its own are written, and the
// row above is already whole.
template <typename Take>
void each_row(const Header& h, uint8_t* pixels, Take take)
{
    const std::vector<uint8_t> zeros(h.row_bytes, 0);
    const uint8_t* prev = zeros.data();
    for (uint32_t y = 0; y < h.height; ++y) {
        uint8_t* line = pixels + size_t{y} * (h.row_bytes + 1);
        unfilter_row(h, line, prev, line + 1);
        take(y, line + 1);
        prev = line + 1;
    }
}

// Grey rows are moved down over the filter bytes into the page the sink
// takes whole: the one buffer the data was inflated into.
void put_grey(const Header& h, std::vector<uint8_t>&& pixels, PageSink* sink)
{
    // A row moves once the row below it is unfiltered, which reads it.
    const uint8_t* above = nullptr;
    each_row(h, pixels.data(), [&](uint32_t y, const uint8_t* row) {
        if (y > 0) std::memmove(pixels.data() + size_t{y - 1} * h.width, above, h.width);
        above = row;
    });
    std::memmove(pixels.data() + size_t{h.height - 1} * h.width, above, h.width);
    Greymap page;
    page.width = h.width;
    page.height = h.height;
    pixels.resize(size_t{h.width} * h.height);
    page.grey = std::move(pixels);
    sink->put_grey_page(std::move(page));
}

void put_rows(const Header& h, std::vector<uint8_t>&& pixels, PageSink* sink)
{
    if (h.depth == 1) {
        Bitmap page(h.width, h.height);
        const uint8_t keep = page.last_byte_mask();
        each_row(h, pixels.data(), [&](uint32_t y, const uint8_t* row) {
            uint8_t* out = page.row(y);
            for (uint32_t i = 0; i < page.stride; ++i) out[i] = static_cast<uint8_t>(~row[i]);
            out[page.stride - 1] &= keep;
        });
        sink->put_bilevel(std::move(page));
        return;
    }
    if (h.colour == grey) {
        put_grey(h, std::move(pixels), sink);
        return;
    }
    std::vector<uint8_t> weighed(h.width);
    each_row(h, pixels.data(), [&](uint32_t y, const uint8_t* row) {
        for (uint32_t x = 0; x < h.width; ++x, row += h.channels)
            weighed[x] = static_cast<uint8_t>(grey_over_white(row[0], row[1], row[2], h.channels == 4 ? row[3] : 255));
        sink->put_grey_row(y, weighed.data());
    });
}

}  // namespace

DirectPng read_png_direct(const uint8_t* data, size_t size, PageSink* sink)
{
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return DirectPng::declined;
    Header h;
    std::vector<uint8_t> joined;
    const uint8_t* stream = nullptr;
    size_t stream_size = 0;
    if (!take_stream(data, size, &h, &joined, &stream, &stream_size)) return DirectPng::declined;
    std::string why;
    if (!page_size_ok(h.width, h.height, &why)) return DirectPng::declined;
    if (h.depth != 1 && uint64_t{h.width} * h.height > kMostColourPixels) return DirectPng::declined;
    const uint64_t pixel_bytes = uint64_t{h.height} * (h.row_bytes + 1);
    if (pixel_bytes > kMostDirectBytes || pixel_bytes > stream_size * kDeflateMostRatio + kDeflateSlack)
        return DirectPng::declined;

    std::vector<uint8_t> pixels(pixel_bytes);
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    if (inflater == nullptr) return DirectPng::declined;
    const libdeflate_result inflated =
        libdeflate_zlib_decompress(inflater, stream, stream_size, pixels.data(), pixel_bytes, nullptr);
    libdeflate_free_decompressor(inflater);
    if (inflated != LIBDEFLATE_SUCCESS) return DirectPng::declined;
    for (uint32_t y = 0; y < h.height; ++y)
        if (pixels[size_t{y} * (h.row_bytes + 1)] > 4) return DirectPng::declined;

    // Colour rows are weighed to grey one by one into the sink; a grey page
    // is handed over whole.
    if (h.depth != 1 && !sink->start_grey(h.width, h.height, h.colour != grey, false, &why))
        return DirectPng::declined;
    put_rows(h, std::move(pixels), sink);
    return DirectPng::read;
}
