/*
 * Opens an input, tells its format from its first 16 bytes and passes it to the reader for that
 * format, which fills the caller's PageSink. Input that cannot be sought is first copied to a
 * temporary file, so the readers get a stream they can rewind. read_page_to does not commit the
 * sink: its callers do so once it has returned true. Messages from below carry no file name; it is
 * put in front in one place.
 */
#include "tools/imageio/page_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include "imageview/image_file.h"
#include "tools/imageio/page_sink.h"

namespace {

// Standard input, and a named pipe or socket, is spooled to an unnamed file:
// TIFF and image file reading need to go back over their input, and the
// readers weigh a header's size claim against the file's length before
// allocating for it. An endless stream is given up at kMostSpooledBytes.
constexpr uint64_t kMostSpooledBytes = uint64_t{4} << 30;

// Owns the stream the page is read from and a name that opens the same bytes again. For spooled
// input that name leads through this object's descriptor, so it holds only while the object lives.
class InputFile {
public:
    bool open(const std::string& path, std::string* error)
    {
        if (path == "-") return spool(stdin, error);
        FILE* named = std::fopen(path.c_str(), "rb");
        if (named == nullptr) {
            *error = std::strerror(errno);
            return false;
        }
        struct stat st {};
        // A file whose kind cannot be learned is used directly, like a regular one.
        if (::fstat(fileno(named), &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
            file_ = named;
            name_ = path;
            return true;
        }
        const bool spooled = spool(named, error);
        // The copy is complete or given up by now, so the original is closed either way; standard
        // input, spooled above, is left open.
        std::fclose(named);
        return spooled;
    }
    ~InputFile()
    {
        if (file_ != nullptr) std::fclose(file_);
    }
    FILE* stream() const { return file_; }
    const std::string& name() const { return name_; }

private:
    bool spool(FILE* from, std::string* error)
    {
        file_ = std::tmpfile();
        if (file_ == nullptr) {
            *error = std::string("cannot spool the input: ") + std::strerror(errno);
            return false;
        }
        char block[65536];
        size_t got;
        uint64_t total = 0;
        while ((got = std::fread(block, 1, sizeof block, from)) > 0) {
            if (std::fwrite(block, 1, got, file_) != got) {
                *error = std::string("cannot spool the input: ") + std::strerror(errno);
                return false;
            }
            total += got;
            // Tested after the write, so the spool may pass the limit by up to one block before
            // reading stops.
            if (total > kMostSpooledBytes) {
                *error = "more than 4 GiB of input";
                return false;
            }
        }
        // fread returns 0 at the end and on an error alike, so ferror tells them apart. The flush
        // puts the last bytes in the file itself, where a reader opening it by name can see them.
        if (std::ferror(from) || std::fflush(file_) != 0) {
            *error = "read error";
            return false;
        }
        std::rewind(file_);
        // A tmpfile has no name of its own, but the image file reader takes a path; this one
        // reaches the open descriptor.
        name_ = "/proc/self/fd/" + std::to_string(fileno(file_));
        return true;
    }

    FILE* file_ = nullptr;
    std::string name_;
};

bool read_all(FILE* in, std::vector<uint8_t>* bytes)
{
    std::rewind(in);
    uint8_t block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, in)) > 0) bytes->insert(bytes->end(), block, block + got);
    return std::ferror(in) == 0;
}

}  // namespace

// Each test checks the size before touching the bytes. The fixed signatures go first, and the
// image file header, judged only by plausibility, is tried last.
PageFormat page_format_of(const uint8_t* b, size_t size)
{
    if (size >= 2 && b[0] == 'P' && b[1] >= '1' && b[1] <= '6') return PageFormat::pnm;
    if (size >= 8 && std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0) return PageFormat::png;
    if (size >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return PageFormat::jpeg;
    // The byte order mark decides where the version number's low byte stands: "II" 42 0 and "MM" 0
    // 42 are the same classic TIFF, and 43 marks the big variant.
    if (size >= 4 && ((b[0] == 'I' && b[1] == 'I' && (b[2] == 42 || b[2] == 43) && b[3] == 0) ||
                      (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && (b[3] == 42 || b[3] == 43))))
        return PageFormat::tiff;
    if (image_header_plausible(b, size)) return PageFormat::image_file;
    return PageFormat::unknown;
}

bool read_page_to(const std::string& path, ImageRows image_rows, PageSink* sink, PageFormat* format,
                  bool* coded, std::string* error)
{
    const std::string shown = path == "-" ? "standard input" : path;
    InputFile in;
    std::string why;
    if (!in.open(path, &why)) {
        *error = shown + ": " + why;
        return false;
    }
    uint8_t head[16] = {};
    const size_t head_size = std::fread(head, 1, sizeof head, in.stream());
    if (std::ferror(in.stream())) {
        *error = shown + ": " + std::strerror(errno);
        return false;
    }
    PageFormat found = page_format_of(head, head_size);
    // An image file has at least its 64-byte header; shorter text that
    // happens to look like one is no page.
    if (found == PageFormat::image_file && (std::fseek(in.stream(), 0, SEEK_END) != 0 ||
                                            std::ftell(in.stream()) < static_cast<long>(kImageHeaderBytes)))
        found = PageFormat::unknown;
    // Undoes both the read of the head and the seek to the end, so each reader starts at byte 0.
    std::rewind(in.stream());
    // Set before the decoding, so the caller learns the format even when the page then proves
    // damaged, but not when the input could not be opened.
    if (format != nullptr) *format = found;
    if (coded != nullptr) *coded = false;

    bool ok = false;
    switch (found) {
    case PageFormat::pnm:
        ok = read_pnm_to(in.stream(), sink, &why);
        break;
    case PageFormat::png:
        ok = read_png_to(in.stream(), sink, &why);
        break;
    case PageFormat::jpeg:
        ok = read_jpeg_to(in.stream(), sink, &why);
        break;
    case PageFormat::tiff: {
        std::vector<uint8_t> bytes;
        if (!read_all(in.stream(), &bytes)) {
            why = "read error";
            break;
        }
        ok = read_tiff_to(bytes.data(), bytes.size(), sink, &why);
        break;
    }
    case PageFormat::image_file: {
        Bitmap page;
        ok = read_image_file(in.name(), image_rows, &page, &why, coded);
        // This reader yields a whole bitmap rather than rows, so the page enters the sink in one
        // move, and only when complete.
        if (ok) sink->put_bilevel(std::move(page));
        break;
    }
    case PageFormat::unknown:
        why = head_size == 0 ? "empty file" : "not a page this tool reads (PBM, PGM, PPM, PNG, TIFF, JPEG or image file)";
        break;
    }
    if (!ok) *error = shown + ": " + why;
    return ok;
}

bool read_page_as(const std::string& path, ImageRows image_rows, Bitmap* page, uint8_t threshold,
                  PageFormat* format, bool* coded, std::string* error)
{
    PageSink sink(page, threshold);
    if (!read_page_to(path, image_rows, &sink, format, coded, error)) return false;
    sink.commit();
    return true;
}

bool read_page(const std::string& path, Bitmap* page, uint8_t threshold, std::string* error)
{
    return read_page_as(path, ImageRows::detect, page, threshold, nullptr, nullptr, error);
}
