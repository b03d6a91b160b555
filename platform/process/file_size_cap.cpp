// RLIMIT_FSIZE with SIGXFSZ ignored, so an oversized write fails with EFBIG.
#include "platform/process/file_size_cap.h"

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <system_error>

namespace platform {

// Caps the size of files the whole process may write for as long as the object lives. The
// constructor saves the soft limit and signal handler that the destructor puts back, so nested
// caps must end in reverse order.
FileSizeCap::FileSizeCap(std::uint64_t bytes) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::system_error(errno, std::generic_category(), "getrlimit");
    previousSoftLimit_ = limit.rlim_cur;
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        // Saved first, since the signal call may overwrite errno.
        const int error = errno;
        std::signal(SIGXFSZ, previousHandler_);
        throw std::system_error(error, std::generic_category(), "setrlimit");
    }
}

FileSizeCap::~FileSizeCap() {
    rlimit limit{};
    // Read again so that the current hard limit is passed back unchanged.
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        limit.rlim_cur = static_cast<rlim_t>(previousSoftLimit_);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::signal(SIGXFSZ, previousHandler_);
}

}  // namespace platform
