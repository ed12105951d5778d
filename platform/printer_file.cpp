/*
 * Appends printed bytes to a file or device through a fixed buffer. put() opens the output when
 * needed and flushes a full buffer before storing the next byte. An error in opening or writing
 * leads to fail(), after which put() drops everything and take_failure() reports it once.
 */
#include "platform/printer_file.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr char kDefaultPrinter[] = "fonteval.prn";

}  // namespace

void PrinterFile::open()
{
    const char* name = std::getenv("FONTEVAL_PRINTER");
    if (name == nullptr || name[0] == '\0') name = kDefaultPrinter;
    do {
        fd_ = ::open(name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) fail();
}

// Discards the buffered bytes too. Nothing turns off_ back, so printing stays off for the life of
// the object.
void PrinterFile::fail()
{
    off_ = true;
    failure_told_ = false;
    size_ = 0;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void PrinterFile::put(uint8_t c)
{
    if (off_) return;
    if (fd_ < 0) {
        open();
        if (off_) return;
    }
    if (full()) flush();
    // The flush may just have failed and closed the descriptor.
    if (off_) return;
    buffer_[size_++] = static_cast<char>(c);
}

void PrinterFile::flush()
{
    size_t done = 0;
    while (done < size_) {
        const ssize_t put = ::write(fd_, buffer_ + done, size_ - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            fail();
            return;
        }
        // A write may take only part of the bytes; the next one resumes after them.
        done += static_cast<size_t>(put);
    }
    size_ = 0;
}

bool PrinterFile::take_failure()
{
    if (failure_told_) return false;
    failure_told_ = true;
    return true;
}

void PrinterFile::close()
{
    flush();
    // A later put() opens the printer again and appends, unless it has failed.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}
