// How much a call grows the process's resident memory at its peak, measured
// in a forked child so the test process itself is left as it was: shows a
// reader allocating for a size that only a header claims.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>

// Megabytes (at most 250) by which `call` raised the peak resident size;
// 255 when the child could not be run or measured.
inline uint32_t peak_growth_mb(const std::function<void()>& call)
{
    const pid_t pid = ::fork();
    if (pid < 0) return 255;
    if (pid == 0) {
        rusage before {};
        ::getrusage(RUSAGE_SELF, &before);
        call();
        rusage after {};
        ::getrusage(RUSAGE_SELF, &after);
        const long grown_mb = (after.ru_maxrss - before.ru_maxrss) / 1024;
        ::_exit(static_cast<int>(std::clamp<long>(grown_mb, 0, 250)));
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return 255;
    return static_cast<uint32_t>(WEXITSTATUS(status));
}
