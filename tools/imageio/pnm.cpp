#include "tools/imageio/pnm.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include "tools/imageio/page_limits.h"
#include "tools/imageio/page_sink.h"

namespace {

// Header and plain-raster reading: numbers separated by white space, with
// '#' comments wherever white space may stand.
class PnmScanner {
public:
    explicit PnmScanner(FILE* in) : in_(in) {}

    int next() { return std::getc(in_); }

    // Skips white space and comments; the first other character (or EOF).
    int skip_space()
    {
        for (;;) {
            int c = next();
            if (c == '#') {
                while (c != '\n' && c != '\r' && c != EOF) c = next();
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') continue;
            return c;
        }
    }

    // A decimal number up to `limit`; false on anything else.
    bool number(uint32_t limit, uint32_t* value)
    {
        int c = skip_space();
        if (c < '0' || c > '9') {
            if (c != EOF) std::ungetc(c, in_);
            return false;
        }
        uint64_t v = 0;
        while (c >= '0' && c <= '9') {
            v = v * 10 + static_cast<uint32_t>(c - '0');
            if (v > limit) return false;
            c = next();
        }
        // The one character after a header number is its separator; plain
        // rasters put it back for the next number.
        if (c != EOF) std::ungetc(c, in_);
        *value = static_cast<uint32_t>(v);
        return true;
    }

    // The single white-space character that ends a binary header.
    bool raster_separator()
    {
        const int c = next();
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }

    // False when `in` is a file holding fewer than `bytes` more bytes: a
    // header's size claim is checked before a page is allocated for it.
    // Streams of unknown length pass.
    bool room_for(uint64_t bytes)
    {
        struct stat st {};
        const long at = std::ftell(in_);
        if (at < 0 || ::fstat(fileno(in_), &st) != 0 || !S_ISREG(st.st_mode)) return true;
        length_known_ = true;
        return static_cast<uint64_t>(st.st_size) >= static_cast<uint64_t>(at) + bytes;
    }

    // True once room_for has weighed a claim against the file's length; a
    // stream of unknown length (a pipe) proves a size only as its bytes
    // arrive, so its page is grown with them.
    bool length_known() const { return length_known_; }

    bool read_bytes(void* into, size_t count) { return std::fread(into, 1, count, in_) == count; }
    bool failed() const { return std::ferror(in_) != 0; }

private:
    FILE* in_;
    bool length_known_ = false;
};

// The fewest raster bytes a header's size can come with: binary rasters
// exactly; plain ones a character a pixel (P1 needs no separators) or two a
// sample, less the last separator.
uint64_t raster_bytes_at_least(int kind, uint64_t width, uint64_t height, uint32_t maxval)
{
    const uint64_t pixels = width * height;
    switch (kind) {
    case '1': return pixels;
    case '4': return (width + 7) / 8 * height;
    case '2': return pixels * 2 - 1;
    case '3': return pixels * 6 - 1;
    case '5': return pixels * (maxval > 255 ? 2 : 1);
    default: return pixels * 3 * (maxval > 255 ? 2 : 1);
    }
}

bool fail(std::string* error, const std::string& message)
{
    *error = message;
    return false;
}

bool short_raster(PnmScanner& scan, std::string* error)
{
    return fail(error, scan.failed() ? "read error in the image data" : "image data ends early");
}

// Bits past the width are 0 in a Bitmap; P4 leaves their value open.
void clear_padding(Bitmap* page)
{
    const uint8_t keep = page->last_byte_mask();
    if (keep == 0xFF) return;
    for (uint32_t y = 0; y < page->height; ++y) page->row(y)[page->stride - 1] &= keep;
}

// Rows a stream of unknown length grows its page by: a header's claim is
// only room once the bytes come.
constexpr uint32_t kGrownBytes = 1u << 20;

// A page of the header's size, its rows allocated now when the file's
// length bears the claim out, else none yet (grow_rows).
Bitmap claimed_page(uint32_t width, uint32_t height, bool length_known)
{
    if (length_known) return Bitmap(width, height);
    Bitmap page;
    page.width = width;
    page.height = height;
    page.stride = (width + 7) / 8;
    return page;
}

// Rows up to `rows` allocated (clear).
void grow_rows(Bitmap* page, uint32_t rows)
{
    if (size_t{page->stride} * rows > page->bits.size()) page->bits.resize(size_t{page->stride} * rows, 0);
}

bool read_p4(PnmScanner& scan, Bitmap* page, std::string* error)
{
    const uint32_t block = std::max<uint32_t>(1, kGrownBytes / page->stride);
    for (uint32_t y = 0; y < page->height; y += block) {
        const uint32_t rows = std::min(block, page->height - y);
        grow_rows(page, y + rows);
        if (!scan.read_bytes(page->row(y), size_t{page->stride} * rows)) return short_raster(scan, error);
    }
    clear_padding(page);
    return true;
}

bool read_p1(PnmScanner& scan, Bitmap* page, std::string* error)
{
    for (uint32_t y = 0; y < page->height; ++y) {
        grow_rows(page, y + 1);
        for (uint32_t x = 0; x < page->width; ++x) {
            // Plain PBM pixels need no separators: "0110" is four pixels.
            const int c = scan.skip_space();
            if (c == EOF) return short_raster(scan, error);
            if (c != '0' && c != '1') return fail(error, "a plain PBM pixel other than 0 or 1");
            if (c == '1') page->set_ink(x, y);
        }
    }
    return true;
}

// P2, P3, P5, P6: `channels` samples a pixel, plain or binary, into grey
// rows of the sink.
bool read_grey(PnmScanner& scan, PageSink* sink, uint32_t width, uint32_t height, uint32_t channels, bool plain,
               uint32_t maxval, std::string* error)
{
    const bool whole = scan.length_known();
    const uint32_t sample_bytes = maxval > 255 ? 2 : 1;
    std::vector<uint8_t> line(plain ? 0 : size_t{width} * channels * sample_bytes);
    std::vector<uint8_t> grey(width);
    for (uint32_t y = 0; y < height; ++y) {
        if (!plain && !scan.read_bytes(line.data(), line.size())) return short_raster(scan, error);
        const uint8_t* at = line.data();
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t sample[3] = {0, 0, 0};
            for (uint32_t c = 0; c < channels; ++c) {
                uint32_t v;
                if (plain) {
                    if (!scan.number(65535, &v)) {
                        if (scan.skip_space() == EOF) return short_raster(scan, error);
                        return fail(error, "a bad sample in the image data");
                    }
                } else {
                    v = sample_bytes == 2 ? uint32_t{at[0]} << 8 | at[1] : at[0];
                    at += sample_bytes;
                }
                if (v > maxval) return fail(error, "a sample above the image's maxval");
                sample[c] = (v * 255 + maxval / 2) / maxval;
            }
            grey[x] = static_cast<uint8_t>(channels == 3 ? luminance(sample[0], sample[1], sample[2]) : sample[0]);
        }
        if (!whole) sink->grow_to(y + 1);
        sink->put_grey_row(y, grey.data());
    }
    return true;
}

bool write_failed(std::string* error)
{
    return fail(error, std::string("write error: ") + std::strerror(errno));
}

}  // namespace

bool read_pnm_to(FILE* in, PageSink* sink, std::string* error)
{
    PnmScanner scan(in);
    const int p = scan.next();
    const int kind = scan.next();
    if (p != 'P' || kind < '1' || kind > '6') {
        if (scan.failed()) return fail(error, "read error");
        return fail(error, "not a PBM, PGM or PPM image");
    }
    uint32_t width = 0, height = 0, maxval = 1;
    if (!scan.number(UINT32_MAX, &width) || !scan.number(UINT32_MAX, &height))
        return fail(error, "bad image size in the PNM header");
    const bool bilevel = kind == '1' || kind == '4';
    if (!bilevel && (!scan.number(65535, &maxval) || maxval == 0))
        return fail(error, "bad maxval in the PNM header (1 to 65535)");
    if (!page_size_ok(width, height, error)) return false;
    if (kind >= '4' && !scan.raster_separator()) return fail(error, "bad PNM header");
    if (!scan.room_for(raster_bytes_at_least(kind, width, height, maxval)))
        return fail(error, "image data ends early");

    if (bilevel) {
        Bitmap result = claimed_page(width, height, scan.length_known());
        if (!(kind == '1' ? read_p1(scan, &result, error) : read_p4(scan, &result, error))) return false;
        sink->put_bilevel(std::move(result));
        return true;
    }
    if (!sink->start_grey(width, height, scan.length_known(), false, error)) return false;
    const uint32_t channels = kind == '3' || kind == '6' ? 3 : 1;
    return read_grey(scan, sink, width, height, channels, kind == '2' || kind == '3', maxval, error);
}

bool read_pnm(FILE* in, Bitmap* page, uint8_t threshold, std::string* error)
{
    PageSink sink(page, threshold);
    if (!read_pnm_to(in, &sink, error)) return false;
    sink.commit();
    return true;
}

bool read_pnm_image(FILE* in, PageImage* page, std::string* error)
{
    PageSink sink(page);
    if (!read_pnm_to(in, &sink, error)) return false;
    sink.commit();
    return true;
}

bool write_pnm(const Bitmap& page, PnmKind kind, FILE* out, std::string* error)
{
    const char* magic = kind == PnmKind::plain_pbm ? "P1" : kind == PnmKind::pbm ? "P4"
                        : kind == PnmKind::pgm     ? "P5" : "P6";
    if (kind == PnmKind::pgm || kind == PnmKind::ppm)
        std::fprintf(out, "%s\n%u %u\n255\n", magic, page.width, page.height);
    else
        std::fprintf(out, "%s\n%u %u\n", magic, page.width, page.height);

    if (kind == PnmKind::pbm) {
        if (page.height != 0 && std::fwrite(page.bits.data(), page.stride, page.height, out) != page.height)
            return write_failed(error);
    } else if (kind == PnmKind::plain_pbm) {
        // Lines of at most 70 characters, as plain PBM asks.
        std::vector<char> line;
        for (uint32_t y = 0; y < page.height; ++y) {
            line.clear();
            for (uint32_t x = 0; x < page.width; ++x) {
                line.push_back(page.ink(x, y) ? '1' : '0');
                if ((x + 1) % 70 == 0 || x + 1 == page.width) line.push_back('\n');
            }
            if (!line.empty() && std::fwrite(line.data(), 1, line.size(), out) != line.size())
                return write_failed(error);
        }
    } else {
        const uint32_t channels = kind == PnmKind::ppm ? 3 : 1;
        std::vector<uint8_t> line(size_t{page.width} * channels);
        for (uint32_t y = 0; y < page.height; ++y) {
            for (uint32_t x = 0; x < page.width; ++x)
                std::memset(&line[size_t{x} * channels], page.ink(x, y) ? 0 : 255, channels);
            if (!line.empty() && std::fwrite(line.data(), 1, line.size(), out) != line.size())
                return write_failed(error);
        }
    }
    if (std::ferror(out)) return write_failed(error);
    return true;
}

bool write_pbm(const Bitmap& page, FILE* out, std::string* error)
{
    return write_pnm(page, PnmKind::pbm, out, error);
}
