// Starting a helper program as a child process (no shell), waiting for it and stopping it.
// Used to run the stand-in programs from end-to-end tests.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct ChildProcess {
    int id = -1;
};

// Starts `program` with `arguments`; its standard output goes to `outputPath` (appended; none
// when empty). nullopt when it cannot be started.
std::optional<ChildProcess> gf_startProcess(const std::string& program, const std::vector<std::string>& arguments,
                                            const std::string& outputPath);

// How a child starts beyond its arguments: in which folder, with which variables set over the
// parent's environment, and which of its descriptors write to files (e.g. 2 for its errors).
struct ProcessOptions {
    std::string workingFolder;  // the parent's when empty
    std::vector<std::pair<std::string, std::string>> environment;
    std::vector<std::pair<int, std::string>> outputFiles;  // descriptor, file (appended)
};
std::optional<ChildProcess> gf_startProcess(const std::string& program, const std::vector<std::string>& arguments,
                                            const ProcessOptions& options);

// The exit code once the child has ended (128 + signal when a signal ended it), or nullopt
// when it still runs after timeoutMs.
std::optional<int> gf_waitProcess(ChildProcess& child, int timeoutMs);

// Asks the child to end (SIGTERM), and kills it when it has not ended within timeoutMs.
int gf_stopProcess(ChildProcess& child, int timeoutMs);

}  // namespace platform
