// Known folders from the environment and the user's home folder.
#include "platform/shell/known_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace shell {
namespace {

std::filesystem::path lf_environmentPath(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return {};
    return std::filesystem::path(value);
}

std::filesystem::path lf_homeFolder() {
    if (auto home = lf_environmentPath("HOME"); !home.empty()) return home;
    // Services and su sessions may run without $HOME; the password database still knows it.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && *found->pw_dir != '\0') {
        return std::filesystem::path(found->pw_dir);
    }
    return {};
}

std::filesystem::path lf_underHome(const char* name) {
    const auto home = lf_homeFolder();
    return home.empty() ? home : home / name;
}

}  // namespace

std::filesystem::path gf_roamingAppDataFolder() {
    if (auto p = lf_environmentPath("TARNWICK_APPDATA"); !p.empty()) return p;
    // The XDG rules ignore a relative value.
    if (auto p = lf_environmentPath("XDG_CONFIG_HOME"); p.is_absolute()) return p;
    return lf_underHome(".config");
}

std::filesystem::path gf_documentsFolder() {
    if (auto p = lf_environmentPath("TARNWICK_DOCUMENTS"); !p.empty()) return p;
    return lf_underHome("Documents");
}

std::filesystem::path gf_programFilesFolder() { return lf_environmentPath("TARNWICK_PROGRAMFILES"); }

std::filesystem::path gf_programFilesX86Folder() { return lf_environmentPath("TARNWICK_PROGRAMFILES_X86"); }

}  // namespace shell
