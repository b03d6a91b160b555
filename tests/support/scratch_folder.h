// A temporary folder with the log opened in it, and reading back what the log wrote.
#pragma once

#include "foundation/log.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <string>

namespace testing_support {

// Closes the log in the folder and gives what it holds after its first line.
inline std::string closeAndReadLogBody(const std::filesystem::path& folder) {
    gf_closeLog();
    const std::string text = readFile(folder / "Log.txt");
    const auto end = text.find('\n');
    return end == std::string::npos ? std::string() : text.substr(end + 1);
}

}  // namespace testing_support

// A test's temporary folder whose log/ subfolder holds the log while the folder lives.
class ScratchFolder : public testing_support::TempFolder {
public:
    ScratchFolder() {
        std::filesystem::create_directories(path() / "log");
        gf_openLogIn(path() / "log");
    }
    ~ScratchFolder() { gf_closeLog(); }

    // The log after its first line; closes the log.
    std::string logBody() const { return testing_support::closeAndReadLogBody(path() / "log"); }
};
