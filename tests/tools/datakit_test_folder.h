// A temporary folder of its own for each datakit test, removed afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

// Owns its folder: made on construction, removed with all it holds on destruction.
class DatakitTestFolder {
 public:
  DatakitTestFolder() {
    std::random_device seed;
    // Two random numbers in the name keep test processes that run at the same time apart.
    path_ = std::filesystem::temp_directory_path() /
            ("tarnwick-datakit-test-" + std::to_string(seed()) + std::to_string(seed()));
    std::filesystem::create_directories(path_);
  }
  ~DatakitTestFolder() {
    std::error_code ignored;
    // The error_code form doesn't throw on a file system error, which in a destructor would end
    // the program.
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would remove the folder while the first object still uses it.
  DatakitTestFolder(const DatakitTestFolder&) = delete;
  DatakitTestFolder& operator=(const DatakitTestFolder&) = delete;

  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Gives an empty string when the file can't be opened.
inline std::string gf_readWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void gf_writeWholeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
