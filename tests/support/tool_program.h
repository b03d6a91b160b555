// Where a test finds a built stand-in program.
#pragma once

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

}  // namespace testing_support
