// Where a test finds a built stand-in program, or a program on PATH.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace testing_support {

// The variable names the program when set; otherwise it is `relative` to the test's working
// folder (CTest runs the tests in the build's tests folder).
inline std::string toolProgram(const char* variable, const std::filesystem::path& relative) {
    if (const char* path = std::getenv(variable)) return path;
    return (std::filesystem::current_path() / relative).string();
}

// The program on PATH, or the empty text.
inline std::string findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::filesystem::path candidate = std::filesystem::path(folders.substr(start, end - start)) / name;
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) return candidate.string();
        start = end + 1;
    }
    return {};
}

}  // namespace testing_support
