// POSIX implementation of the file-size limit: fork, setrlimit(RLIMIT_FSIZE), SIGXFSZ ignored.
#include "platform/process/file_size_limit.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

namespace platform {

// Forks, caps the child's file size and runs the work there, so the limit stays out of the calling
// process and the child's end comes back as one int.
int gf_runWithFileSizeLimit(std::uint64_t maxFileBytes, const std::function<int()>& work) {
    std::fflush(nullptr);  // nothing buffered before the fork is written twice
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // Set before work runs, since the default action of SIGXFSZ would end the child at the
        // first write past the limit.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(maxFileBytes), static_cast<rlim_t>(maxFileBytes)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
        int result = 125;
        try {
            result = work();
        } catch (...) {}
        // _exit skips the stdio flush that exit does, so output that work left buffered is written
        // here.
        std::fflush(nullptr);
        ::_exit(result);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    // An exit status keeps only the low 8 bits of the result: 256 arrives as 0 and -1 as 255.
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace platform
