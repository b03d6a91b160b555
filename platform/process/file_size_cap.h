// A cap on the size of the files this process writes: a full disk for tests, without filling
// a disk or touching a device node. Meant for a child process of a test (a death-test child),
// since every file of the process is capped while it lasts.
#pragma once

#include <cstdint>

namespace platform {

// While it lives, a write that would make a file larger than the cap fails (EFBIG) instead of
// ending the process; a write that crosses the cap writes up to it. The destructor puts back
// the previous limit and signal handling. Throws std::system_error when the cap is refused.
class FileSizeCap {
public:
    explicit FileSizeCap(std::uint64_t bytes);
    ~FileSizeCap();
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;

private:
    std::uint64_t previousSoftLimit_ = 0;
    void (*previousHandler_)(int) = nullptr;
};

}  // namespace platform
