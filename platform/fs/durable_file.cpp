// Exclusive creation and disk flushes over POSIX open and fsync.
#include "platform/fs/durable_file.h"

#include <fcntl.h>
#include <unistd.h>

namespace files {

std::FILE* gf_createNewFile(const std::filesystem::path& path) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) return nullptr;
    std::FILE* file = ::fdopen(descriptor, "wb");
    // The stream owns the descriptor only once fdopen succeeds; until then it must be closed here.
    if (file == nullptr) ::close(descriptor);
    return file;
}

bool gf_syncFileToDisk(std::FILE* file) {
    // fsync covers only data the kernel already has, so the stream's buffer is flushed first.
    if (file == nullptr || std::fflush(file) != 0) return false;
    return ::fsync(::fileno(file)) == 0;
}

bool gf_syncFolderToDisk(const std::filesystem::path& folder) {
    // A bare file name has an empty parent path, which means the current folder.
    const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return false;
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

}  // namespace files
