#include "tools/imageio/image_file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>
#include <vector>

#include "imageview/image_capture.h"
#include "imageview/image_file.h"
#include "linecodec/mh_codec.h"

namespace {

// The bit order of every byte turned over (the viewer's rows have bit 0
// leftmost, a Bitmap's bit 7), eight bytes at a time.
uint64_t mirror_each_byte(uint64_t v)
{
    v = (v & 0xF0F0F0F0F0F0F0F0ull) >> 4 | (v & 0x0F0F0F0F0F0F0F0Full) << 4;
    v = (v & 0xCCCCCCCCCCCCCCCCull) >> 2 | (v & 0x3333333333333333ull) << 2;
    return (v & 0xAAAAAAAAAAAAAAAAull) >> 1 | (v & 0x5555555555555555ull) << 1;
}

void mirror_bytes(const uint8_t* from, size_t count, uint8_t* to)
{
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t v;
        std::memcpy(&v, from + i, 8);
        v = mirror_each_byte(v);
        std::memcpy(to + i, &v, 8);
    }
    for (; i < count; ++i) to[i] = static_cast<uint8_t>(mirror_each_byte(from[i]));
}

// The line codec's residency decides the viewer's reading; it is set for
// the one load and put back as it was.
class CodecResidency {
public:
    explicit CodecResidency(bool resident)
    {
        const char* old = std::getenv("LINE_CODEC");
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (resident)
            ::unsetenv("LINE_CODEC");
        else
            ::setenv("LINE_CODEC", "off", 1);
    }
    ~CodecResidency()
    {
        if (had_)
            ::setenv("LINE_CODEC", old_.c_str(), 1);
        else
            ::unsetenv("LINE_CODEC");
    }

private:
    bool had_ = false;
    std::string old_;
};

void close_viewer_file()
{
    if (image_state.handle != kNoHandle) dos_close(image_state.handle);
    image_state.handle = kNoHandle;
}

// What one full reading by the viewer's routines gave.
struct Reading {
    bool loaded = false;      // image_open_file succeeded
    bool complete = false;    // every refill succeeded to the end of the data
    uint32_t rows = 0;        // rows obtained before any failure
    uint16_t row_bytes = 0;
    uint16_t row_count = 0;
    bool too_many_rows = false;
    std::vector<uint8_t> bits;  // rows as Bitmap rows, bit 7 leftmost
};

// Takes the rows the viewer holds, in Bitmap order.
void take_rows(Reading* r)
{
    const uint16_t row_bytes = image_state.header.row_bytes;
    const size_t start = r->bits.size();
    const size_t count = size_t{image_state.rows_held} * row_bytes;
    r->bits.resize(start + count);
    mirror_bytes(image_state.row_buffer, count, r->bits.data() + start);
    r->rows += image_state.rows_held;
}

// Load, then refill until the data ends, exactly as the viewer would while
// scrolling, taking every row once. `file_size`: the file's length when
// known (0 otherwise).
Reading read_with_viewer(const char* name, bool coded, uint64_t file_size)
{
    Reading r;
    CodecResidency residency(coded);
    image_state = ImageState{};
    std::strncpy(image_state.file_name, name, kFileNameLength);
    r.loaded = image_open_file();
    r.row_bytes = image_state.header.row_bytes;
    r.row_count = image_state.header.row_count;
    if (!r.loaded) {
        close_viewer_file();
        return r;
    }
    // The header's count is a hint only (a capture may stop short, a
    // damaged header may claim anything), but within reason it spares the
    // regrowing for files that tell the truth.
    // Nor can the file hold more rows than it has bytes for: a raw row is
    // row_bytes of them, a line record at least its 4-byte length and tag.
    constexpr size_t kMostReserved = size_t{64} << 20;
    size_t reserved = std::min(size_t{r.row_count} * r.row_bytes, kMostReserved);
    if (file_size != 0) reserved = std::min<uint64_t>(reserved, (file_size / 4 + 1) * r.row_bytes);
    r.bits.reserve(reserved);
    for (;;) {
        take_rows(&r);
        if (r.rows > kMaxImageRows) {
            r.too_many_rows = true;
            break;
        }
        if (image_state.at_end == kAtEnd) {
            r.complete = true;
            break;
        }
        image_state.top_row = image_state.capacity;
        if (!image_refill()) break;
    }
    close_viewer_file();
    return r;
}

// A name the viewer's 35-character file name field can hold for any path:
// the process's own descriptor of the file, or the path when /proc is
// missing and the path is short enough.
class ViewerName {
public:
    bool open(const std::string& path, std::string* error)
    {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            *error = std::strerror(errno);
            return false;
        }
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) {
            *error = std::strerror(S_ISDIR(st.st_mode) ? EISDIR : errno);
            return false;
        }
        size_ = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
        std::snprintf(name_, sizeof name_, "/proc/self/fd/%d", fd_);
        const uint16_t probe = dos_open(name_);
        if (probe != kNoHandle) {
            dos_close(probe);
            return true;
        }
        if (path.size() > kFileNameLength) {
            *error = "name too long to open without /proc";
            return false;
        }
        std::snprintf(name_, sizeof name_, "%s", path.c_str());
        return true;
    }
    ~ViewerName()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    const char* name() const { return name_; }
    uint64_t size() const { return size_; }

private:
    int fd_ = -1;
    uint64_t size_ = 0;
    char name_[kFileNameLength + 1] = {};
};

bool fail(std::string* error, const std::string& message)
{
    *error = message;
    return false;
}

// True (with the message) when the header leaves no room for a row.
bool header_fault(const Reading& r, std::string* error)
{
    if (r.row_bytes != 0 && r.row_bytes <= kMaxRawRowBytes) return false;
    *error = "not an image file: its header gives " + std::to_string(r.row_bytes) +
             " bytes a row (1 to 40960 can be read)";
    return true;
}

// The viewer's reading says only that a read failed; to name the row and
// the reason the records are walked once more here, for the message alone.
std::string first_record_fault(const char* name, uint16_t row_bytes)
{
    FILE* in = std::fopen(name, "rb");
    if (in == nullptr || std::fseek(in, kImageHeaderBytes, SEEK_SET) != 0) {
        if (in != nullptr) std::fclose(in);
        return "line records unreadable";
    }
    std::vector<uint8_t> row(row_bytes);
    uint8_t data[kMaxRecordBytes];
    std::string fault;
    for (uint32_t y = 0; fault.empty(); ++y) {
        uint8_t prefix[kRecordPrefixBytes];
        const size_t got = std::fread(prefix, 1, sizeof prefix, in);
        const uint16_t length = static_cast<uint16_t>(prefix[0] | prefix[1] << 8);
        if (got == 0 && y == 0)
            fault = "no line records";
        else if (got == 0)
            fault = "line records end cleanly";  // a read error, not the data
        else if (got < sizeof prefix)
            fault = "row " + std::to_string(y) + ": record cut short";
        else if (length == 0)
            fault = "line records end cleanly";
        else if (length > kMaxRecordBytes)
            fault = "row " + std::to_string(y) + ": record of " + std::to_string(length) +
                    " bytes, more than the 2010 a record holds";
        else if (std::fread(data, 1, length, in) != length)
            fault = "row " + std::to_string(y) + ": record cut short";
        else {
            const uint16_t bits = mh_decode_line(data, length, row.data(), row.size());
            if (bits != uint32_t{row_bytes} * 8)
                fault = "row " + std::to_string(y) + ": record decodes to " +
                        (bits == 0 ? std::string("nothing (bad code)") : std::to_string(bits) + " pixels") +
                        ", not " + std::to_string(uint32_t{row_bytes} * 8);
        }
    }
    std::fclose(in);
    return fault;
}

bool coded_fault(const char* name, const Reading& r, bool raw_tried, std::string* error)
{
    if (r.too_many_rows) return fail(error, "more than 65535 rows of line records");
    return fail(error, "damaged line records: " + first_record_fault(name, r.row_bytes) +
                           (raw_tried ? " (nor raw rows as many as its header's row_count)" : ""));
}

bool raw_fits(const Reading& raw, uint64_t size)
{
    if (size < kImageHeaderBytes || raw.row_bytes == 0) return false;
    const uint64_t data = size - kImageHeaderBytes;
    return data % raw.row_bytes == 0 && data / raw.row_bytes == raw.row_count;
}

constexpr uint32_t kMaxCoderThreads = 8;
// A row codes in about half a microsecond and a thread takes some hundred
// microseconds to start and join, so a thread is worth it only for a couple
// of thousand rows: a letter page at 200 dpi codes on one.
constexpr uint32_t kRowsPerCoderThread = 2048;
constexpr uint32_t kNoFailedRow = UINT32_MAX;

// The records of rows [first, end), or the first row that does not fit a
// record.
struct CodedRows {
    std::vector<uint8_t> bytes;
    uint32_t failed_row = kNoFailedRow;
};

void code_rows(const Bitmap& page, uint32_t first, uint32_t end, CodedRows* out)
{
    // Every pixel of the last byte is coded, padding included, since the
    // reader wants exactly 8 x row_bytes bits back.
    const uint32_t pixels = page.stride * 8;
    out->bytes.reserve(size_t{end - first} * (page.stride / 2 + kRecordPrefixBytes + 2));
    uint8_t record[kRecordPrefixBytes + kMaxRecordBytes];
    for (uint32_t y = first; y < end; ++y) {
        size_t length = 0;
        if (!mh_encode_line(page.row(y), pixels, record + kRecordPrefixBytes, kMaxRecordBytes, &length)) {
            out->failed_row = y;
            return;
        }
        const uint16_t length16 = static_cast<uint16_t>(length);
        const uint16_t line_info = static_cast<uint16_t>(y);
        std::memcpy(record, &length16, 2);
        std::memcpy(record + 2, &line_info, 2);
        out->bytes.insert(out->bytes.end(), record, record + kRecordPrefixBytes + length);
    }
}

// Coding is the slow part of writing a page; rows are coded apart, so a
// tall page is shared among a few threads.
// The cores this process may run on: a process pinned to one core codes on
// one thread.
uint32_t usable_cores()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

uint32_t coder_threads(uint32_t rows)
{
    if (rows < 2 * kRowsPerCoderThread) return 1;
    const uint32_t cores = usable_cores();
    return std::clamp(rows / kRowsPerCoderThread, 1u, std::min(cores, kMaxCoderThreads));
}

bool hand_over(Reading& r, Bitmap* page, std::string* error)
{
    if (r.too_many_rows) return fail(error, "more than 65535 rows");
    if (r.rows == 0) return fail(error, "the image file holds no rows");
    Bitmap result;
    result.width = uint32_t{r.row_bytes} * 8;
    result.height = r.rows;
    result.stride = r.row_bytes;
    result.bits = std::move(r.bits);
    *page = std::move(result);
    return true;
}

}  // namespace

bool image_header_plausible(const uint8_t* bytes, size_t size)
{
    if (size < 10) return false;
    const uint32_t row_bytes = bytes[8] | uint32_t{bytes[9]} << 8;
    return row_bytes != 0 && row_bytes <= kMaxRawRowBytes;
}

bool read_image_file(const std::string& path, ImageRows how, Bitmap* page, std::string* error, bool* coded)
{
    ViewerName file;
    if (!file.open(path, error)) return false;

    if (how != ImageRows::raw) {
        Reading r = read_with_viewer(file.name(), true, file.size());
        if (header_fault(r, error)) return false;
        const bool good = r.loaded && r.complete && !r.too_many_rows;
        if (how == ImageRows::coded || (good && r.rows > 0)) {
            if (!good) return coded_fault(file.name(), r, false, error);
            if (coded != nullptr) *coded = true;
            return hand_over(r, page, error);
        }
        // Not line records throughout: raw rows if their count is the header's.
        Reading raw = read_with_viewer(file.name(), false, file.size());
        if (!raw_fits(raw, file.size())) {
            if (good) return fail(error, "the image file holds no rows");
            return coded_fault(file.name(), r, true, error);
        }
        if (coded != nullptr) *coded = false;
        return hand_over(raw, page, error);
    }
    Reading raw = read_with_viewer(file.name(), false, file.size());
    if (header_fault(raw, error)) return false;
    if (!raw.loaded || !raw.complete) return fail(error, "read error");
    if (coded != nullptr) *coded = false;
    return hand_over(raw, page, error);
}

std::string image_file_limit(const Bitmap& page, bool coded)
{
    if (page.width == 0 || page.height == 0) return "an empty page cannot be an image file";
    if (page.height > kMaxImageRows)
        return std::to_string(page.height) + " rows: an image file holds at most 65535";
    const uint32_t most = coded ? kMaxCodedRowBytes : kMaxRawRowBytes;
    if (page.stride > most)
        return "width " + std::to_string(page.width) + ": " + (coded ? "coded" : "raw") +
               " image files take at most " + std::to_string(most * 8) + " pixels a row" +
               (coded ? " (raw files " + std::to_string(kMaxRawRowBytes * 8) + ")" : "");
    return {};
}

bool write_image_file(const Bitmap& page, bool coded, FILE* out, std::string* error)
{
    const std::string limit = image_file_limit(page, coded);
    if (!limit.empty()) return fail(error, limit);

    ImageHeader header = {};
    // The words a capture writes, so a converted file looks like a captured one.
    header.info0 = kCaptureInfo0;
    header.info1 = kCaptureInfo1;
    header.line_start = kCaptureLineStart;
    header.first_line = kCaptureFirstLine;
    header.row_bytes = static_cast<uint16_t>(page.stride);
    header.row_count = static_cast<uint16_t>(page.height);

    std::vector<uint8_t> data(sizeof header);
    std::memcpy(data.data(), &header, sizeof header);
    if (coded) {
        CodedRows parts[kMaxCoderThreads];
        const uint32_t threads = coder_threads(page.height);
        const uint32_t per_thread = (page.height + threads - 1) / threads;
        {
            std::vector<std::jthread> coders;
            for (uint32_t t = 1; t < threads; ++t)
                coders.emplace_back(code_rows, std::cref(page), t * per_thread,
                                    std::min(page.height, (t + 1) * per_thread), &parts[t]);
            code_rows(page, 0, std::min(page.height, per_thread), &parts[0]);
        }
        for (uint32_t t = 0; t < threads; ++t)
            if (parts[t].failed_row != kNoFailedRow)
                return fail(error, "row " + std::to_string(parts[t].failed_row) +
                                       " codes to more than 2010 bytes; write it raw");
        bool written = std::fwrite(data.data(), 1, data.size(), out) == data.size();
        for (uint32_t t = 0; t < threads && written; ++t)
            written = std::fwrite(parts[t].bytes.data(), 1, parts[t].bytes.size(), out) == parts[t].bytes.size();
        const uint8_t end_record[kRecordPrefixBytes] = {};
        written = written && std::fwrite(end_record, 1, sizeof end_record, out) == sizeof end_record;
        if (!written || std::ferror(out)) return fail(error, std::string("write error: ") + std::strerror(errno));
        return true;
    } else {
        const size_t start = data.size();
        data.resize(start + page.bits.size());
        mirror_bytes(page.bits.data(), page.bits.size(), data.data() + start);
    }
    if (std::fwrite(data.data(), 1, data.size(), out) != data.size() || std::ferror(out))
        return fail(error, std::string("write error: ") + std::strerror(errno));
    return true;
}
