#include "tools/imageio/tiff_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <tiffio.h>
#include <vector>

#include "tools/imageio/output_file.h"
#include "tools/imageio/page_limits.h"
#include "tools/imageio/page_sink.h"

namespace {

// libtiff's client I/O over a byte vector, for reading and for writing.
struct MemoryTiff {
    const uint8_t* data = nullptr;  // reading
    size_t size = 0;
    std::vector<uint8_t>* out = nullptr;  // writing
    uint64_t position = 0;
    std::string message;
    bool warned = false;  // libtiff warned since this was last cleared
};

tmsize_t memory_read(thandle_t handle, void* buffer, tmsize_t count)
{
    auto* m = static_cast<MemoryTiff*>(handle);
    const size_t size = m->out != nullptr ? m->out->size() : m->size;
    const uint8_t* data = m->out != nullptr ? m->out->data() : m->data;
    if (count <= 0 || m->position >= size) return 0;
    const size_t n = std::min<uint64_t>(static_cast<uint64_t>(count), size - m->position);
    std::memcpy(buffer, data + m->position, n);
    m->position += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t memory_write(thandle_t handle, void* buffer, tmsize_t count)
{
    auto* m = static_cast<MemoryTiff*>(handle);
    if (m->out == nullptr || count < 0) return -1;
    const uint64_t end = m->position + static_cast<uint64_t>(count);
    if (end > kMaxPageBytes * 4) return -1;
    if (end > m->out->size()) m->out->resize(end);
    std::memcpy(m->out->data() + m->position, buffer, static_cast<size_t>(count));
    m->position = end;
    return count;
}

toff_t memory_seek(thandle_t handle, toff_t offset, int whence)
{
    auto* m = static_cast<MemoryTiff*>(handle);
    const uint64_t size = m->out != nullptr ? m->out->size() : m->size;
    const uint64_t base = whence == SEEK_CUR ? m->position : whence == SEEK_END ? size : 0;
    const uint64_t target = base + offset;
    if (target > kMaxPageBytes * 4) return static_cast<toff_t>(-1);
    m->position = target;
    return target;
}

int memory_close(thandle_t)
{
    return 0;
}

toff_t memory_size(thandle_t handle)
{
    auto* m = static_cast<MemoryTiff*>(handle);
    return m->out != nullptr ? m->out->size() : m->size;
}

// Reading maps the bytes, as libtiff does with files.
int memory_map(thandle_t handle, void** base, toff_t* size)
{
    auto* m = static_cast<MemoryTiff*>(handle);
    if (m->out != nullptr || m->data == nullptr) return 0;
    *base = const_cast<uint8_t*>(m->data);
    *size = m->size;
    return 1;
}

void memory_unmap(thandle_t, void*, toff_t) {}

int keep_error(TIFF*, void* user, const char* module, const char* format, va_list args)
{
    auto* m = static_cast<MemoryTiff*>(user);
    if (m->message.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        m->message = module != nullptr && *module != 0 ? std::string(module) + ": " + text : text;
    }
    return 1;  // handled: libtiff prints nothing
}

// Warnings are not printed; while image data is decoded they mean damage
// (a fax strip that ends early, a row of the wrong length), which libtiff
// would otherwise make up with white.
int note_warning(TIFF*, void* user, const char*, const char*, va_list)
{
    static_cast<MemoryTiff*>(user)->warned = true;
    return 1;
}

// The most libtiff may allocate at once. Reading, its buffers hold decoded
// strips, which the file's bytes can only bear out as far as the strongest
// common coding packs them (deflate: at most 1032 to one): a few hundred
// bytes claiming one strip of a poster fail at libtiff's allocation instead
// of taking the memory first.
tmsize_t most_allocation(const MemoryTiff& m, const char* mode)
{
    constexpr uint64_t kLeast = uint64_t{64} << 20;
    constexpr uint64_t kMost = kMaxPageBytes * 2;
    constexpr uint64_t kBestPacking = 1032;
    if (mode[0] != 'r') return static_cast<tmsize_t>(kMost);
    return static_cast<tmsize_t>(std::clamp<uint64_t>(uint64_t{m.size} * kBestPacking, kLeast, kMost));
}

TIFF* open_memory(MemoryTiff* m, const char* mode)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, keep_error, m);
    TIFFOpenOptionsSetWarningHandlerExtR(options, note_warning, m);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, most_allocation(*m, mode));
    TIFF* tiff = TIFFClientOpenExt("TIFF", mode, m, memory_read, memory_write, memory_seek,
                                   memory_close, memory_size, memory_map, memory_unmap, options);
    TIFFOpenOptionsFree(options);
    return tiff;
}

bool fail(std::string* error, const MemoryTiff& m, const char* fallback)
{
    *error = m.message.empty() ? fallback : m.message;
    return false;
}

// A page's rows are added as they are decoded, so a size claimed by a few
// bytes of header costs memory only as far as the data bears it out.
void grow_to(Bitmap* page, uint32_t rows)
{
    page->height = rows;
    page->bits.resize(size_t{page->stride} * rows);
}

// One-bit strips come straight into the rows; min-is-black files have 1
// for white and are turned over.
bool read_bilevel(TIFF* tiff, Bitmap* page, bool ones_are_white, MemoryTiff* m)
{
    if (static_cast<uint64_t>(TIFFScanlineSize64(tiff)) != page->stride) return false;
    const uint32_t height = page->height;
    const uint8_t keep = page->last_byte_mask();
    grow_to(page, 0);
    m->warned = false;
    for (uint32_t y = 0; y < height; ++y) {
        grow_to(page, y + 1);
        uint8_t* row = page->row(y);
        if (TIFFReadScanline(tiff, row, y, 0) < 0 || m->warned) return false;
        if (ones_are_white)
            for (uint32_t i = 0; i < page->stride; ++i) row[i] = static_cast<uint8_t>(~row[i]);
        row[page->stride - 1] &= keep;
    }
    return true;
}

// Rows of a band of the RGBA reading into the sink, laid over white and
// weighed to grey.
void put_band(const uint32_t* pixel, uint32_t width, uint32_t first_row, uint32_t rows,
              std::vector<uint8_t>* grey, PageSink* sink)
{
    for (uint32_t y = first_row; y < first_row + rows; ++y) {
        for (uint32_t x = 0; x < width; ++x, ++pixel)
            (*grey)[x] = static_cast<uint8_t>(
                grey_over_white(TIFFGetR(*pixel), TIFFGetG(*pixel), TIFFGetB(*pixel), TIFFGetA(*pixel)));
        sink->put_grey_row(y, grey->data());
    }
}

// Whole strips (or rows of tiles) a band, about 4 M pixels, so each strip
// is decoded once and the raster stays small whatever the size claims.
uint32_t rgba_band_rows(TIFF* tiff, uint32_t width, uint32_t height)
{
    uint32_t unit = 0;
    if (TIFFIsTiled(tiff))
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &unit);
    else
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &unit);
    unit = std::clamp<uint32_t>(unit, 1, height);
    constexpr uint64_t kBandPixels = uint64_t{1} << 22;
    // A strip beyond this is read a band of rows at a time, each band
    // decoding the strip again from its start: slower, but the raster stays
    // small when a few bytes claim one strip of a whole poster.
    constexpr uint64_t kMostStripPixels = uint64_t{1} << 24;
    if (uint64_t{width} * unit > kMostStripPixels)
        return static_cast<uint32_t>(std::clamp<uint64_t>(kBandPixels / width, 1, height));
    const uint64_t units = std::max<uint64_t>(1, kBandPixels / (uint64_t{width} * unit));
    return static_cast<uint32_t>(std::min<uint64_t>(height, units * unit));
}

bool read_rgba(TIFF* tiff, uint32_t width, uint32_t height, bool stored_bilevel, PageSink* sink, MemoryTiff* m)
{
    char why[1024] = {};
    TIFFRGBAImage image;
    // Stopping at the first damaged strip: a page padded with white where
    // its data failed would be a page the file does not hold (and a few
    // bytes could claim a poster of white).
    if (!TIFFRGBAImageOK(tiff, why) || !TIFFRGBAImageBegin(&image, tiff, 1, why)) {
        if (m->message.empty()) m->message = why;
        return false;
    }
    const uint32_t band = rgba_band_rows(tiff, width, height);
    if (uint64_t{width} * band > kMostColourPixels) {
        TIFFRGBAImageEnd(&image);
        m->message = "image too large for colour reading (" + std::to_string(width) + " x " +
                     std::to_string(height) + ")";
        return false;
    }
    // The size is the header's claim: rows are allocated as they are read.
    if (!sink->start_grey(width, height, false, stored_bilevel, &m->message)) {
        TIFFRGBAImageEnd(&image);
        return false;
    }
    image.req_orientation = ORIENTATION_TOPLEFT;
    // Files stored bottom up give their first rows to the bottom of the page.
    const bool bottom_up = image.orientation == ORIENTATION_BOTRIGHT || image.orientation == ORIENTATION_BOTLEFT ||
                           image.orientation == ORIENTATION_RIGHTBOT || image.orientation == ORIENTATION_LEFTBOT;
    std::vector<uint32_t> raster;
    std::vector<uint8_t> grey(width);
    bool ok = true;
    for (uint32_t row = 0; ok && row < height; row += band) {
        const uint32_t rows = std::min(band, height - row);
        raster.assign(size_t{width} * rows, 0);
        image.row_offset = static_cast<int>(row);
        image.col_offset = 0;
        m->warned = false;
        ok = TIFFRGBAImageGet(&image, raster.data(), width, rows) != 0 && !m->warned;
        if (!ok) break;
        // The page is only grown here, so its last rows wait for a
        // bottom-up file's first band.
        sink->grow_to(bottom_up ? height : row + rows);
        put_band(raster.data(), width, bottom_up ? height - row - rows : row, rows, &grey, sink);
    }
    TIFFRGBAImageEnd(&image);
    return ok;
}

bool read_open(TIFF* tiff, PageSink* sink, MemoryTiff* m, std::string* error)
{
    uint32_t width = 0, height = 0;
    uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISWHITE;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height))
        return fail(error, *m, "TIFF without an image size");
    if (!page_size_ok(width, height, error)) return false;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);

    const bool bilevel = bits == 1 && samples == 1 &&
                         (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK);
    if (bilevel && !TIFFIsTiled(tiff)) {
        // The size is the header's claim: rows are allocated as they are read.
        Bitmap result;
        result.width = width;
        result.height = height;
        result.stride = (width + 7) / 8;
        if (!read_bilevel(tiff, &result, photometric == PHOTOMETRIC_MINISBLACK, m))
            return fail(error, *m, "damaged TIFF image data");
        sink->put_bilevel(std::move(result));
        return true;
    }
    if (!read_rgba(tiff, width, height, bilevel, sink, m)) return fail(error, *m, "damaged TIFF image data");
    return true;
}

bool write_open(TIFF* tiff, const Bitmap& page, bool compress)
{
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compress ? COMPRESSION_CCITTRLE : COMPRESSION_NONE);
    // Strips of about 8 KB of rows, as readers expect.
    const uint32_t rows_per_strip = std::max<uint32_t>(1, 8192 / std::max<uint32_t>(1, page.stride));
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, std::min(rows_per_strip, page.height));
    std::vector<uint8_t> row(page.stride);
    for (uint32_t y = 0; y < page.height; ++y) {
        // libtiff may code in place; the page stays untouched.
        std::memcpy(row.data(), page.row(y), page.stride);
        if (TIFFWriteScanline(tiff, row.data(), y, 0) < 0) return false;
    }
    return TIFFWriteDirectory(tiff) != 0;
}

}  // namespace

bool read_tiff_to(const uint8_t* data, size_t size, PageSink* sink, std::string* error)
{
    MemoryTiff m;
    m.data = data;
    m.size = size;
    TIFF* tiff = open_memory(&m, "r");
    if (tiff == nullptr) return fail(error, m, "not a TIFF file");
    const bool ok = read_open(tiff, sink, &m, error);
    TIFFClose(tiff);
    return ok;
}

bool read_tiff_bytes(const uint8_t* data, size_t size, Bitmap* page, uint8_t threshold, std::string* error)
{
    PageSink sink(page, threshold);
    if (!read_tiff_to(data, size, &sink, error)) return false;
    sink.commit();
    return true;
}

bool read_tiff_bytes_image(const uint8_t* data, size_t size, PageImage* page, std::string* error)
{
    PageSink sink(page);
    if (!read_tiff_to(data, size, &sink, error)) return false;
    sink.commit();
    return true;
}

bool read_tiff(const std::string& path, Bitmap* page, uint8_t threshold, std::string* error)
{
    FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, in)) > 0) bytes.insert(bytes.end(), block, block + got);
    const bool read_error = std::ferror(in) != 0;
    std::fclose(in);
    if (read_error) {
        *error = path + ": read error";
        return false;
    }
    return read_tiff_bytes(bytes.data(), bytes.size(), page, threshold, error);
}

bool write_tiff(const Bitmap& page, FILE* out, bool compress, std::string* error)
{
    if (page.width == 0 || page.height == 0) {
        *error = "cannot write an empty TIFF image";
        return false;
    }
    std::vector<uint8_t> bytes;
    MemoryTiff m;
    m.out = &bytes;
    TIFF* tiff = open_memory(&m, "w");
    if (tiff == nullptr) return fail(error, m, "cannot start a TIFF file");
    const bool written = write_open(tiff, page, compress);
    TIFFClose(tiff);
    if (!written || !m.message.empty()) return fail(error, m, "TIFF writing failed");
    if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::ferror(out)) {
        *error = std::string("write error: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool write_tiff(const Bitmap& page, const std::string& path, bool compress, std::string* error)
{
    OutputFile out;
    if (!out.open(path, error)) return false;
    if (!write_tiff(page, out.stream(), compress, error)) return false;
    return out.commit(error);
}
