// POSIX implementation of child processes: posix_spawn, waitpid polling, SIGTERM then SIGKILL.
#include "platform/process/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

// Starts child processes with a chosen environment, folder and output files, then waits for them
// or stops them. The first gf_startProcess only fills in options for the second, which does the
// spawning. The ChildProcess it returns is then passed to gf_waitProcess or gf_stopProcess; its id
// turns to -1 once the child has been collected, and both treat a negative id as nothing to wait
// for.
extern char** environ;

namespace platform {

std::optional<ChildProcess> gf_startProcess(const std::string& program, const std::vector<std::string>& arguments,
                                            const std::string& outputPath) {
    ProcessOptions options;
    if (!outputPath.empty()) options.outputFiles.emplace_back(STDOUT_FILENO, outputPath);
    return gf_startProcess(program, arguments, options);
}

std::optional<ChildProcess> gf_startProcess(const std::string& program, const std::vector<std::string>& arguments,
                                            const ProcessOptions& options) {
    // The pointers lead into the caller's strings, which outlive the spawn. The program's own path
    // goes first as argv[0], and a null pointer ends the list.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // The parent's variables, those named in the options replaced.
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        // For "PATH=/bin" the name is "PATH"; an entry without '=' counts as a name in full.
        const std::string name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const auto& [key, value] : options.environment) replaced = replaced || key == name;
        if (!replaced) variables.push_back(text);
    }
    for (const auto& [key, value] : options.environment) variables.push_back(key + "=" + value);
    // Pointers are taken only once the list is complete, since a later push_back could move the
    // strings and leave them dangling.
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const auto& [descriptor, path] : options.outputFiles)
        posix_spawn_file_actions_addopen(&actions, descriptor, path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Actions run in the order added, so relative output paths are opened from the parent's
    // folder, while a relative program path is looked up from the new one.
    if (!options.workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.workingFolder.c_str());
    pid_t pid = -1;
    const int result = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) return std::nullopt;
    return ChildProcess{pid};
}

std::optional<int> gf_waitProcess(ChildProcess& child, int timeoutMs) {
    if (child.id < 0) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        // WNOHANG returns 0 at once while the child runs. The deadline is tested after this call,
        // so a time-out of 0 still checks once.
        const pid_t done = ::waitpid(child.id, &status, WNOHANG);
        if (done == child.id) {
            // The child is now collected and the system may reuse its number, so the id is dropped
            // to keep later calls off a stranger.
            child.id = -1;
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            // A child ended by SIGKILL, signal 9, gives 137.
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
    // SIGKILL cannot be caught, but the child must still be collected or it stays a zombie. If
    // that takes over five seconds the result is -1 and the id is kept.
    return gf_waitProcess(child, 5000).value_or(-1);
}

}  // namespace platform
