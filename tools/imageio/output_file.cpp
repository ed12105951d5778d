#include "tools/imageio/output_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string with_reason(const std::string& what, int error_number)
{
    return what + ": " + std::strerror(error_number);
}

// mkstemp creates 0600; the finished file should carry the mode a plain
// create gives, so the umask is read (and put back) to work it out.
mode_t create_mode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

OutputFile::~OutputFile()
{
    discard();
}

bool OutputFile::open(const std::string& path, std::string* error)
{
    discard();
    path_ = path;
    if (path == "-") {
        standard_output_ = true;
        temporary_.assign(1, '-');  // not = "-": g++ 12 warns falsely of overlap
        stream_ = stdout;
        return true;
    }
    if (path.empty()) {
        *error = "no output name";
        return false;
    }
    struct stat info;
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        if (S_ISDIR(info.st_mode)) {
            *error = with_reason(path, EISDIR);
            return false;
        }
        stream_ = std::fopen(path.c_str(), "wb");
        if (stream_ == nullptr) {
            *error = with_reason(path, errno);
            return false;
        }
        in_place_ = true;
        temporary_ = path;
        return true;
    }
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty()) {
        *error = with_reason(path, EISDIR);
        return false;
    }
    std::string name = folder + "." + base + ".XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        *error = with_reason(path, errno);
        return false;
    }
    ::fchmod(fd, create_mode());
    stream_ = ::fdopen(fd, "wb");
    if (stream_ == nullptr) {
        const int saved = errno;
        ::close(fd);
        ::unlink(name.c_str());
        *error = with_reason(path, saved);
        return false;
    }
    temporary_ = name;
    return true;
}

bool OutputFile::commit(std::string* error)
{
    if (stream_ == nullptr) {
        *error = "no output open";
        return false;
    }
    FILE* stream = stream_;
    stream_ = nullptr;
    const bool flushed = std::fflush(stream) == 0 && !std::ferror(stream);
    const int flush_error = errno;
    if (standard_output_) {
        standard_output_ = false;
        if (!flushed) *error = with_reason("standard output", flush_error ? flush_error : EIO);
        return flushed;
    }
    const bool closed = std::fclose(stream) == 0;
    const int close_error = errno;
    if (in_place_) {
        in_place_ = false;
        temporary_.clear();
        if (!flushed || !closed)
            *error = with_reason(path_, !flushed && flush_error ? flush_error : close_error ? close_error : EIO);
        return flushed && closed;
    }
    if (!flushed || !closed) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
        *error = with_reason(path_, !flushed && flush_error ? flush_error : close_error ? close_error : EIO);
        return false;
    }
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
        const int saved = errno;
        ::unlink(temporary_.c_str());
        temporary_.clear();
        *error = with_reason(path_, saved);
        return false;
    }
    temporary_.clear();
    return true;
}

void OutputFile::discard()
{
    if (stream_ != nullptr && !standard_output_) std::fclose(stream_);
    if (!standard_output_ && !in_place_ && !temporary_.empty()) ::unlink(temporary_.c_str());
    stream_ = nullptr;
    standard_output_ = false;
    in_place_ = false;
    temporary_.clear();
}
