// POSIX implementation of child processes: posix_spawn, waitpid polling, SIGTERM then SIGKILL.
#include "platform/process/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

extern char** environ;

namespace platform {

std::optional<ChildProcess> gf_startProcess(const std::string& program, const std::vector<std::string>& arguments,
                                            const std::string& outputPath) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outputPath.empty())
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0644);
    pid_t pid = -1;
    const int result = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) return std::nullopt;
    return ChildProcess{pid};
}

std::optional<int> gf_waitProcess(ChildProcess& child, int timeoutMs) {
    if (child.id < 0) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(child.id, &status, WNOHANG);
        if (done == child.id) {
            child.id = -1;
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
            return -1;
        }
        if (done < 0) {
            child.id = -1;
            return -1;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int gf_stopProcess(ChildProcess& child, int timeoutMs) {
    if (child.id < 0) return -1;
    ::kill(child.id, SIGTERM);
    if (const auto code = gf_waitProcess(child, timeoutMs)) return *code;
    ::kill(child.id, SIGKILL);
    return gf_waitProcess(child, 5000).value_or(-1);
}

}  // namespace platform
