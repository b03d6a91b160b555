// A temporary folder for one test, with the log opened in it so the test can read its lines.
#pragma once

#include "foundation/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

// Gives a test its own folder on disk and directs the log into it, from construction to
// destruction. It must be created while a test is running, because the folder name is built from
// the current test's name. The log is shared by the process, so logBody can close it although it
// is const, and the destructor then closes it a second time.
class ScratchFolder {
public:
    ScratchFolder() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The random number keeps test processes that run in parallel out of one another's
        // folders.
        path_ = std::filesystem::temp_directory_path() /
                ("tarnwick_" + std::string(test->name()) + "_" + std::to_string(std::random_device{}()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_ / "log");
        gf_openLogIn(path_ / "log");
    }
    ~ScratchFolder() {
        // The log is closed first because Windows does not delete a file that is still open. The
        // error_code overload keeps a failed removal from throwing out of the destructor.
        gf_closeLog();
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would delete the folder and close the log while the original still uses them.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    void write(const std::filesystem::path& relative, const std::string& bytes) const {
        const auto file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

    static std::string read(const std::filesystem::path& file) {
        // A file that cannot be opened reads as an empty string, not as an error.
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The log after its first line; closes the log.
    std::string logBody() const {
        gf_closeLog();
        const std::string text = read(path_ / "log" / "Log.txt");
        // Without a newline, find returns npos and npos + 1 wraps to 0, so the whole text is
        // returned.
        return text.substr(text.find('\n') + 1);
    }

private:
    std::filesystem::path path_;
};
