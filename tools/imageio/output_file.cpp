#include "tools/imageio/output_file.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporaries not yet renamed or removed, so that a signal that ends
// the process (SIGINT, SIGTERM, SIGHUP) removes them first. The handler may
// only touch what is safe in a signal handler: the slots are fixed buffers,
// each published by a lock-free flag after its name is written, and unlink
// and raise are async-signal-safe.
constexpr int kPendingSlots = 16;

struct PendingSlot {
    std::atomic<bool> live{false};
    char name[PATH_MAX] = {};
};

// Zero from the start, as the program's image holds it: built at start-up
// the slots would each write a page of their own.
constinit PendingSlot pending[kPendingSlots];
static_assert(std::atomic<bool>::is_always_lock_free);

const int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void remove_pending_and_end(int signal_number)
{
    const int saved = errno;
    for (PendingSlot& slot : pending)
        if (slot.live.load(std::memory_order_acquire)) ::unlink(slot.name);
    errno = saved;
    // SA_RESETHAND has put back the default action: raised again, the signal
    // ends the process as it would have, once this handler returns.
    ::raise(signal_number);
}

// Installed with the first temporary, for the signals whose action is
// still the default: a program that ignores one, or handles it itself,
// keeps its choice.
void install_cleanup()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int signal_number : kCleanedSignals) {
        struct sigaction now {};
        if (::sigaction(signal_number, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) continue;
        struct sigaction cleanup {};
        cleanup.sa_handler = remove_pending_and_end;
        sigemptyset(&cleanup.sa_mask);
        for (int other : kCleanedSignals) sigaddset(&cleanup.sa_mask, other);
        cleanup.sa_flags = SA_RESETHAND;
        ::sigaction(signal_number, &cleanup, nullptr);
    }
}

// A slot holding `name`, or -1 when all are taken or the name is too long
// (the temporary is then only removed by the usual ways).
int add_pending(const std::string& name)
{
    install_cleanup();
    if (name.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kPendingSlots; ++i) {
        if (pending[i].live.load(std::memory_order_relaxed)) continue;
        std::memcpy(pending[i].name, name.c_str(), name.size() + 1);
        pending[i].live.store(true, std::memory_order_release);
        return i;
    }
    return -1;
}

// Called once the temporary is renamed or removed: a signal in between
// finds no file by that name.
void drop_pending(int slot)
{
    if (slot >= 0) pending[slot].live.store(false, std::memory_order_release);
}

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

std::string folder_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Names in /proc (/dev/stdout, /dev/fd/N, /proc/self/fd/N) stand for a
// process's open descriptors: what they point at is not a file to be
// replaced by name.
bool names_a_descriptor(const std::string& path)
{
    char* real = ::realpath(folder_of(path).c_str(), nullptr);
    if (real == nullptr) return false;
    const bool in_proc = std::strncmp(real, "/proc/", 6) == 0;
    std::free(real);
    return in_proc;
}

// Follows symbolic links from `path` to the name the output replaces, so the
// rename lands on the file and the links stay links. *descriptor: the way
// leads through /proc, so the output is written in place instead.
std::string link_target(const std::string& path, bool* descriptor)
{
    constexpr int kMostLinks = 40;
    std::string target = path;
    *descriptor = false;
    for (int hops = 0; hops < kMostLinks; ++hops) {
        if (names_a_descriptor(target)) {
            *descriptor = true;
            return path;
        }
        struct stat info;
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return target;
        std::string link(PATH_MAX, '\0');
        const ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
        if (length <= 0 || static_cast<size_t>(length) >= link.size()) return target;
        link.resize(static_cast<size_t>(length));
        target = link[0] == '/' ? link : folder_of(target) + "/" + link;
    }
    return target;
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
    bool descriptor = false;
    const std::string target = link_target(path, &descriptor);
    struct stat info;
    if (descriptor || (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))) {
        if (!descriptor && S_ISDIR(info.st_mode)) {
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
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.empty()) {
        *error = with_reason(path, EISDIR);
        return false;
    }
    target_ = target;
    std::string name = folder + "." + base + ".XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        *error = with_reason(path, errno);
        return false;
    }
    // A plain create keeps an existing file's mode; so does the rename.
    struct stat old_file;
    const bool replaces = ::stat(target.c_str(), &old_file) == 0 && S_ISREG(old_file.st_mode);
    ::fchmod(fd, replaces ? old_file.st_mode & 0777 : create_mode());
    stream_ = ::fdopen(fd, "wb");
    if (stream_ == nullptr) {
        const int saved = errno;
        ::close(fd);
        ::unlink(name.c_str());
        *error = with_reason(path, saved);
        return false;
    }
    temporary_ = name;
    pending_slot_ = add_pending(name);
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
        forget_temporary();
        *error = with_reason(path_, !flushed && flush_error ? flush_error : close_error ? close_error : EIO);
        return false;
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int saved = errno;
        ::unlink(temporary_.c_str());
        forget_temporary();
        *error = with_reason(path_, saved);
        return false;
    }
    forget_temporary();
    return true;
}

void OutputFile::discard()
{
    if (stream_ != nullptr && !standard_output_) std::fclose(stream_);
    if (!standard_output_ && !in_place_ && !temporary_.empty()) ::unlink(temporary_.c_str());
    stream_ = nullptr;
    standard_output_ = false;
    in_place_ = false;
    forget_temporary();
}

void OutputFile::forget_temporary()
{
    drop_pending(pending_slot_);
    pending_slot_ = -1;
    temporary_.clear();
}
