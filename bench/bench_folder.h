// A benchmark's own temporary folder, with the log open in it.
#pragma once

#include "foundation/log.h"

#include <fmt/format.h>

#include <filesystem>
#include <random>
#include <string_view>

namespace bench_folder {

// Made under the temp folder with a name of its own; on destruction the log is closed, the
// current folder put back and the folder removed with everything in it.
class BenchFolder {
public:
    explicit BenchFolder(std::string_view name)
        : path_(std::filesystem::temp_directory_path() / fmt::format("tarnwick_{}_{}", name, std::random_device{}())) {
        std::filesystem::create_directories(path_);
        gf_openLogIn(path_);
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        gf_closeLog();
        std::filesystem::remove_all(path_, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_ = std::filesystem::current_path();
};

}  // namespace bench_folder
