#include "tools/imageio/jpeg_io.h"

#include <csetjmp>
#include <jpeglib.h>
#include <jerror.h>
#include <vector>

#include "tools/imageio/page_limits.h"
#include "tools/imageio/page_sink.h"

namespace {

// libjpeg reports errors through its error manager, which here jumps back
// to run_read. Everything a reading changes lives in this record, owned by
// the caller of run_read, so no object is left in doubt by the jump.
struct JpegJob {
    jpeg_decompress_struct cinfo {};
    jpeg_error_mgr errors {};
    std::jmp_buf jump {};
    std::string message;
    std::vector<uint8_t> samples;  // one decoded row, output_components a pixel
    std::vector<uint8_t> grey;     // that row weighed to grey
};

// The most libjpeg may hold for a page: a progressive file keeps every
// coefficient (128 bytes a block, zeroed at the start), 768 MiB for a
// colour page of kMostColourPixels.
constexpr uint64_t kMostCoefficientBytes = uint64_t{1} << 30;

// Bytes of a file beyond its blocks' least cost that still pass: headers.
constexpr uint64_t kHuffmanSlack = 1024;

JpegJob* job_of(j_common_ptr cinfo)
{
    return static_cast<JpegJob*>(cinfo->client_data);
}

void keep_message(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX] = {};
    (*cinfo->err->format_message)(cinfo, text);
    job_of(cinfo)->message = text;
}

[[noreturn]] void on_error(j_common_ptr cinfo)
{
    keep_message(cinfo);
    std::longjmp(job_of(cinfo)->jump, 1);
}

// Warnings that leave the pixels whole; every other warning is libjpeg
// going on past damage (data ending early, bad codes), which we refuse.
bool harmless_warning(int code)
{
    return code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM || code == JWRN_BOGUS_ICC;
}

void on_message(j_common_ptr cinfo, int level)
{
    if (level >= 0 || harmless_warning(cinfo->err->msg_code)) return;  // trace, or harmless
    on_error(cinfo);
}

void print_nothing(j_common_ptr) {}

// The bytes from the stream's position to its end; 0 when it cannot tell.
uint64_t bytes_left(FILE* in)
{
    const long at = std::ftell(in);
    if (at < 0 || std::fseek(in, 0, SEEK_END) != 0) return 0;
    const long end = std::ftell(in);
    if (std::fseek(in, at, SEEK_SET) != 0 || end < at) return 0;
    return static_cast<uint64_t>(end - at);
}

std::string size_text(const jpeg_decompress_struct& c)
{
    char text[48];
    std::snprintf(text, sizeof text, "(%u x %u)", static_cast<unsigned>(c.image_width),
                  static_cast<unsigned>(c.image_height));
    return text;
}

// A Huffman-coded block takes at least a bit of the file, so the file's
// size bounds the blocks a header may claim. Arithmetic coding has no such
// least cost: a few bytes decode to any number of blank blocks, and its
// decoder fills data that ends early with blank blocks too, without a
// word, so such files are not read.
bool claim_fits(JpegJob* job, uint64_t file_bytes)
{
    const jpeg_decompress_struct& c = job->cinfo;
    if (c.arith_code) {
        job->message = "arithmetic-coded JPEG, whose size cannot be weighed against its data";
        return false;
    }
    uint64_t blocks = 0;
    for (int i = 0; i < c.num_components; ++i)
        blocks += uint64_t{c.comp_info[i].width_in_blocks} * c.comp_info[i].height_in_blocks;
    if (file_bytes != 0 && blocks / 8 > file_bytes + kHuffmanSlack) {
        job->message = "JPEG data too short for its size " + size_text(c);
        return false;
    }
    if (jpeg_has_multiple_scans(&job->cinfo) && blocks * 128 > kMostCoefficientBytes) {
        job->message = "JPEG too large to decode in several scans " + size_text(c);
        return false;
    }
    return true;
}

// The colour libjpeg is to give, from the colour the file holds: grey
// straight from the luma where there is one.
bool choose_output(JpegJob* job)
{
    jpeg_decompress_struct& c = job->cinfo;
    switch (c.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
        c.out_color_space = JCS_GRAYSCALE;
        return true;
    case JCS_RGB:
        c.out_color_space = JCS_RGB;
        return true;
    case JCS_CMYK:
    case JCS_YCCK:
        c.out_color_space = JCS_CMYK;
        return true;
    default:
        job->message = "JPEG of a colour space that cannot be weighed to grey";
        return false;
    }
}

// The grey of CMYK ink on white paper, as RGB = (1 - C)(1 - K) and so on.
// Adobe's files hold 255 - ink.
uint32_t cmyk_part(uint32_t ink, uint32_t black, bool inverted)
{
    if (!inverted) {
        ink = 255 - ink;
        black = 255 - black;
    }
    return (ink * black + 127) / 255;
}

void weigh_row(JpegJob* job)
{
    const jpeg_decompress_struct& c = job->cinfo;
    const uint8_t* s = job->samples.data();
    const uint32_t width = c.output_width;
    if (c.out_color_space == JCS_RGB) {
        for (uint32_t x = 0; x < width; ++x, s += 3) job->grey[x] = static_cast<uint8_t>(luminance(s[0], s[1], s[2]));
        return;
    }
    const bool inverted = c.saw_Adobe_marker;
    for (uint32_t x = 0; x < width; ++x, s += 4)
        job->grey[x] = static_cast<uint8_t>(luminance(cmyk_part(s[0], s[3], inverted), cmyk_part(s[1], s[3], inverted),
                                                      cmyk_part(s[2], s[3], inverted)));
}

// No object with a destructor lives in this frame: libjpeg's errors jump
// back to its setjmp.
bool run_read(JpegJob* job, FILE* in, PageSink* sink)
{
    jpeg_decompress_struct* c = &job->cinfo;
    if (setjmp(job->jump)) return false;
    const uint64_t file_bytes = bytes_left(in);
    jpeg_stdio_src(c, in);
    jpeg_read_header(c, TRUE);
    if (!page_size_ok(c->image_width, c->image_height, &job->message)) return false;
    if (!claim_fits(job, file_bytes) || !choose_output(job)) return false;
    if (!sink->start_grey(c->image_width, c->image_height, true, false, &job->message)) return false;
    jpeg_start_decompress(c);
    if (c->output_width != c->image_width || c->output_height != c->image_height) {
        job->message = "unexpected JPEG output size";
        return false;
    }
    job->samples.resize(size_t{c->output_width} * c->output_components);
    job->grey.resize(c->output_width);
    const bool grey_out = c->out_color_space == JCS_GRAYSCALE;
    while (c->output_scanline < c->output_height) {
        const uint32_t y = c->output_scanline;
        JSAMPROW row = job->samples.data();
        if (jpeg_read_scanlines(c, &row, 1) != 1) {
            job->message = "JPEG data ends early";
            return false;
        }
        if (!grey_out) weigh_row(job);
        sink->put_grey_row(y, grey_out ? job->samples.data() : job->grey.data());
    }
    jpeg_finish_decompress(c);
    return true;
}

bool create_decoder(JpegJob* job)
{
    if (setjmp(job->jump)) return false;
    jpeg_create_decompress(&job->cinfo);
    return true;
}

}  // namespace

bool read_jpeg_to(FILE* in, PageSink* sink, std::string* error)
{
    JpegJob job;
    job.cinfo.err = jpeg_std_error(&job.errors);
    job.errors.error_exit = on_error;
    job.errors.emit_message = on_message;
    job.errors.output_message = print_nothing;
    job.cinfo.client_data = &job;
    const bool ok = create_decoder(&job) && run_read(&job, in, sink);
    jpeg_destroy_decompress(&job.cinfo);
    if (!ok) *error = job.message.empty() ? "damaged JPEG" : job.message;
    return ok;
}

bool read_jpeg(FILE* in, Bitmap* page, uint8_t threshold, std::string* error)
{
    PageSink sink(page, threshold);
    if (!read_jpeg_to(in, &sink, error)) return false;
    sink.commit();
    return true;
}

bool read_jpeg_image(FILE* in, PageImage* page, std::string* error)
{
    PageSink sink(page);
    if (!read_jpeg_to(in, &sink, error)) return false;
    sink.commit();
    return true;
}
