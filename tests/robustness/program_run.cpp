/*
 * Runs a program once as a child on two pipes: the keys are written up front, the output is
 * collected until it closes, and then the exit status is gathered. One deadline covers both the
 * reading and the wait for the end. Passing it kills the child, which is still waited for so that
 * no zombie stays, and leaves the status at -1.
 */
#include "tests/robustness/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace {

// Far beyond the second a program may take to see the end of its input:
// only a hang reaches it.
constexpr int kHangGuardMs = 20000;

void set_environment(const std::vector<std::string>& env)
{
    for (const std::string& e : env) {
        const size_t equals = e.find('=');
        if (equals == std::string::npos) {
            unsetenv(e.c_str());
        } else {
            setenv(e.substr(0, equals).c_str(), e.substr(equals + 1).c_str(), 1);
        }
    }
}

}  // namespace

PipeRun run_on_pipe(const std::string& program, const std::string& keys, const std::string& directory,
                    const std::vector<std::string>& env)
{
    PipeRun run;
    int in[2];
    int out[2];
    if (pipe(in) != 0) return run;
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return run;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        // Done after the fork, so the changes reach the program but not the test process.
        set_environment(env);
        if (chdir(directory.c_str()) != 0) _exit(126);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // While the parent held its copy of out[1], the read loop would never see the end of the
    // output.
    close(in[0]);
    close(out[1]);
    // The keys fit the pipe; the program reads them as it goes.
    signal(SIGPIPE, SIG_IGN);
    const ssize_t wrote = write(in[1], keys.data(), keys.size());
    (void)wrote;
    // This close is what gives the program its end of input after the last key.
    close(in[1]);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangGuardMs);
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.hung = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        // A timeout or an interrupted poll goes back to the top, where the deadline decides.
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0) break;
        run.screen.append(buffer, static_cast<size_t>(got));
    }
    close(out[0]);
    int status = 0;
    // The output closed: the program has ended or is about to.
    while (!run.hung && waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            run.hung = true;
            kill(pid, SIGKILL);
        }
        usleep(1000);
    }
    if (run.hung) {
        waitpid(pid, &status, 0);
        return run;
    }
    // An end by SIGTERM (15) gives 143; a failed chdir shows as 126, a failed exec as 127.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}
