// xdg-open started with posix_spawnp and watched for a short while.
#include "platform/shell/open_folder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <thread>

// Starts the opener as a child process, then polls it until it exits or the settle time runs out.
// An early exit decides the result by its status; an opener still running is passed to a detached
// thread that waits for it.
extern char** environ;

namespace shell {
namespace {

// Reaps an opener that outlives the wait, so it leaves no zombie behind.
void lf_reapLater(pid_t pid) {
    // The pid is captured by value because the thread outlives this call.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
}

}  // namespace

bool gf_openFolder(const std::filesystem::path& folder, std::chrono::milliseconds settle) {
    std::string program = "xdg-open";
    std::string argument = folder.native();
    // argv takes mutable char pointers, hence the two local strings, which must live until the
    // spawn returns.
    char* argv[] = {program.data(), argument.data(), nullptr};

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    // With /dev/null as its stdin, the opener cannot take input from the program's terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;

    const auto deadline = std::chrono::steady_clock::now() + settle;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0 && errno != EINTR) return false;
        // Tested after waitpid, so even a settle of zero polls the child once.
        if (std::chrono::steady_clock::now() >= deadline) {
            lf_reapLater(pid);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace shell
