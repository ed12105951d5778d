// Preloaded into a tool by interrupted_output_test: the tool stops itself
// (SIGSTOP) just before it renames its first finished temporary onto the
// output, so the test can signal it at the one moment a temporary is sure
// to exist and the old output is still in place.
#include <dlfcn.h>

#include <csignal>

extern "C" int rename(const char* from, const char* to) noexcept
{
    using Rename = int (*)(const char*, const char*);
    static const Rename real_rename = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    static bool stopped = false;
    if (!stopped) {
        stopped = true;
        std::raise(SIGSTOP);
    }
    return real_rename(from, to);
}
