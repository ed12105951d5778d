#include "tools/imageio/png_io.h"

#include <csetjmp>
#include <png.h>
#include <vector>

#include "tools/imageio/page_limits.h"
#include "tools/imageio/page_sink.h"
#include "tools/imageio/png_direct.h"

namespace {

// libpng reports errors by longjmp. Everything a job changes lives in this
// record, owned by the caller of the function that holds the setjmp, so no
// local object is left in doubt when libpng jumps back.
struct PngJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::string message;
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    std::vector<uint8_t> grey;
    Bitmap page;
};

[[noreturn]] void on_png_error(png_structp png, png_const_charp message)
{
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    job->message = message != nullptr ? message : "PNG error";
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

void point_rows(PngJob* job, size_t row_bytes, uint32_t height, uint8_t* first)
{
    job->rows.resize(height);
    for (uint32_t y = 0; y < height; ++y) job->rows[y] = first + size_t{y} * row_bytes;
}

// 1-bit grey is our own layout save that PNG calls 1 white.
void read_bilevel(PngJob* job, Bitmap* page)
{
    png_set_interlace_handling(job->png);
    png_read_update_info(job->png, job->info);
    point_rows(job, page->stride, page->height, page->bits.data());
    png_read_image(job->png, job->rows.data());
    const uint8_t keep = page->last_byte_mask();
    for (uint32_t y = 0; y < page->height; ++y) {
        uint8_t* row = page->row(y);
        for (uint32_t i = 0; i < page->stride; ++i) row[i] = static_cast<uint8_t>(~row[i]);
        row[page->stride - 1] &= keep;
    }
}

// Expanded rows are RGBA; the sink gets them laid over white and weighed
// to grey.
void put_row(const uint8_t* rgba, uint32_t width, std::vector<uint8_t>* grey, PageSink* sink, uint32_t y)
{
    for (uint32_t x = 0; x < width; ++x, rgba += 4)
        (*grey)[x] = static_cast<uint8_t>(grey_over_white(rgba[0], rgba[1], rgba[2], rgba[3]));
    sink->put_grey_row(y, grey->data());
}

void read_coloured(PngJob* job, uint32_t width, uint32_t height, PageSink* sink)
{
    png_structp png = job->png;
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, job->info);
    const size_t row_bytes = size_t{width} * 4;
    if (png_get_rowbytes(png, job->info) != row_bytes) png_error(png, "unexpected PNG row layout");
    job->grey.resize(width);
    if (passes > 1) {
        job->pixels.resize(row_bytes * height);
        point_rows(job, row_bytes, height, job->pixels.data());
        png_read_image(png, job->rows.data());
        for (uint32_t y = 0; y < height; ++y) put_row(job->rows[y], width, &job->grey, sink, y);
    } else {
        job->pixels.resize(row_bytes);
        for (uint32_t y = 0; y < height; ++y) {
            png_read_row(png, job->pixels.data(), nullptr);
            put_row(job->pixels.data(), width, &job->grey, sink, y);
        }
    }
}

// Grey without transparency: an opaque grey g laid over white and weighed
// is g again, so the rows go to the sink as libpng widens them (1, 2 and
// 4 bits by bit copying, 16 cut to their high byte, as for colour), with
// no colour made and none weighed back.
void read_grey(PngJob* job, uint32_t width, uint32_t height, PageSink* sink)
{
    png_structp png = job->png;
    png_set_expand(png);
    png_set_strip_16(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, job->info);
    if (png_get_rowbytes(png, job->info) != width) png_error(png, "unexpected PNG row layout");
    if (passes > 1) {
        job->pixels.resize(size_t{width} * height);
        point_rows(job, width, height, job->pixels.data());
        png_read_image(png, job->rows.data());
        for (uint32_t y = 0; y < height; ++y) sink->put_grey_row(y, job->rows[y]);
    } else {
        job->grey.resize(width);
        for (uint32_t y = 0; y < height; ++y) {
            png_read_row(png, job->grey.data(), nullptr);
            sink->put_grey_row(y, job->grey.data());
        }
    }
}

// Deflate gives back at most 1032 bytes a byte (a 258-byte match in two
// bits), so the file's size bounds the pixels it can hold; a header claiming
// more is refused before anything is allocated for it.
constexpr uint64_t kDeflateMostRatio = 1032;
constexpr uint64_t kDeflateSlack = 4096;

// The bytes from the stream's position to its end; 0 when it cannot tell
// (a pipe).
// A file held whole for the direct reading: the 64 MiB of rows it may
// inflate to come from far less.
constexpr uint64_t kMostDirectFile = uint64_t{64} << 20;

uint64_t bytes_left(FILE* in)
{
    const long at = std::ftell(in);
    if (at < 0 || std::fseek(in, 0, SEEK_END) != 0) return 0;
    const long end = std::ftell(in);
    if (std::fseek(in, at, SEEK_SET) != 0 || end < at) return 0;
    return static_cast<uint64_t>(end - at);
}

bool claim_fits(PngJob* job, uint32_t width, uint32_t height, bool bilevel, uint64_t file_bytes)
{
    const uint64_t pixel_bits = uint64_t{png_get_bit_depth(job->png, job->info)} * png_get_channels(job->png, job->info);
    const uint64_t least = uint64_t{height} * (uint64_t{width} * pixel_bits / 8);
    if (file_bytes != 0 && least > file_bytes * kDeflateMostRatio + kDeflateSlack) {
        job->message = "PNG data too short for its size (" + std::to_string(width) + " x " +
                       std::to_string(height) + ")";
        return false;
    }
    // An interlaced page that is not 1-bit grey is held whole at 4 bytes a pixel.
    const bool held_whole = png_get_interlace_type(job->png, job->info) != PNG_INTERLACE_NONE && !bilevel;
    if (held_whole && uint64_t{width} * height > kMostColourPixels) {
        job->message = "interlaced PNG too large for colour reading (" + std::to_string(width) + " x " +
                       std::to_string(height) + ")";
        return false;
    }
    return true;
}

bool run_read(PngJob* job, FILE* in, PageSink* sink)
{
    if (setjmp(png_jmpbuf(job->png))) return false;
    const uint64_t file_bytes = bytes_left(in);
    png_init_io(job->png, in);
    png_read_info(job->png, job->info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0;
    png_get_IHDR(job->png, job->info, &width, &height, &depth, &colour, nullptr, nullptr, nullptr);
    if (!page_size_ok(width, height, &job->message)) return false;
    const bool bilevel =
        colour == PNG_COLOR_TYPE_GRAY && depth == 1 && !png_get_valid(job->png, job->info, PNG_INFO_tRNS);
    if (!claim_fits(job, width, height, bilevel, file_bytes)) return false;
    if (bilevel) {
        job->page = Bitmap(width, height);
        read_bilevel(job, &job->page);
        sink->put_bilevel(std::move(job->page));
        return true;
    }
    if (!sink->start_grey(width, height, true, false, &job->message)) return false;
    if (colour == PNG_COLOR_TYPE_GRAY && !png_get_valid(job->png, job->info, PNG_INFO_tRNS))
        read_grey(job, width, height, sink);
    else
        read_coloured(job, width, height, sink);
    return true;
}

bool run_write(PngJob* job, FILE* out, uint32_t width, uint32_t height, int depth, int colour,
               const uint8_t* const* rows)
{
    if (setjmp(png_jmpbuf(job->png))) return false;
    png_init_io(job->png, out);
    png_set_IHDR(job->png, job->info, width, height, depth, colour, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (depth == 1) png_set_filter(job->png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(job->png, job->info);
    for (uint32_t y = 0; y < height; ++y) png_write_row(job->png, rows[y]);
    png_write_end(job->png, job->info);
    return true;
}

bool write_rows(FILE* out, uint32_t width, uint32_t height, int depth, int colour,
                const uint8_t* const* rows, std::string* error)
{
    if (width == 0 || height == 0 || width > kMaxPageSide || height > kMaxPageSide) {
        *error = "cannot write a PNG of " + std::to_string(width) + " x " + std::to_string(height);
        return false;
    }
    PngJob job;
    job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, on_png_error, on_png_warning);
    if (job.png != nullptr) job.info = png_create_info_struct(job.png);
    if (job.info == nullptr) {
        png_destroy_write_struct(&job.png, nullptr);
        *error = "out of memory for PNG";
        return false;
    }
    const bool ok = run_write(&job, out, width, height, depth, colour, rows);
    png_destroy_write_struct(&job.png, &job.info);
    if (ok && std::ferror(out)) {
        *error = "write error";
        return false;
    }
    if (!ok) *error = job.message;
    return ok;
}

// The common kinds of file are read whole and directly; the position is
// put back when the direct reading declines.
bool read_directly(FILE* in, PageSink* sink)
{
    const long at = std::ftell(in);
    const uint64_t size = bytes_left(in);
    if (at < 0 || size == 0 || size > kMostDirectFile) return false;
    std::vector<uint8_t> bytes(size);
    const bool whole = std::fread(bytes.data(), 1, bytes.size(), in) == bytes.size();
    if (whole && read_png_direct(bytes.data(), bytes.size(), sink) == DirectPng::read) return true;
    std::clearerr(in);
    std::fseek(in, at, SEEK_SET);
    return false;
}

}  // namespace

bool read_png_to(FILE* in, PageSink* sink, std::string* error)
{
    if (read_directly(in, sink)) return true;
    PngJob job;
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, on_png_error, on_png_warning);
    if (job.png != nullptr) job.info = png_create_info_struct(job.png);
    if (job.info == nullptr) {
        png_destroy_read_struct(&job.png, nullptr, nullptr);
        *error = "out of memory for PNG";
        return false;
    }
    const bool ok = run_read(&job, in, sink);
    png_destroy_read_struct(&job.png, &job.info, nullptr);
    if (!ok) *error = job.message.empty() ? "damaged PNG" : job.message;
    return ok;
}

bool read_png(FILE* in, Bitmap* page, uint8_t threshold, std::string* error)
{
    PageSink sink(page, threshold);
    if (!read_png_to(in, &sink, error)) return false;
    sink.commit();
    return true;
}

bool read_png_image(FILE* in, PageImage* page, std::string* error)
{
    PageSink sink(page);
    if (!read_png_to(in, &sink, error)) return false;
    sink.commit();
    return true;
}

bool write_png(const Bitmap& page, FILE* out, std::string* error)
{
    std::vector<uint8_t> inverted(page.bits.size());
    for (size_t i = 0; i < inverted.size(); ++i) inverted[i] = static_cast<uint8_t>(~page.bits[i]);
    std::vector<const uint8_t*> rows(page.height);
    for (uint32_t y = 0; y < page.height; ++y) rows[y] = inverted.data() + size_t{y} * page.stride;
    return write_rows(out, page.width, page.height, 1, PNG_COLOR_TYPE_GRAY, rows.data(), error);
}

bool write_png_rgb(uint32_t width, uint32_t height, const uint8_t* rgb, FILE* out, std::string* error)
{
    std::vector<const uint8_t*> rows(height);
    for (uint32_t y = 0; y < height; ++y) rows[y] = rgb + size_t{y} * width * 3;
    return write_rows(out, width, height, 8, PNG_COLOR_TYPE_RGB, rows.data(), error);
}
