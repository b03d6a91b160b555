// Roaming application data and the file explorer, through the platform shell.
#include "foundation/explorer.h"

#include "foundation/log.h"
#include "platform/shell/known_folders.h"
#include "platform/shell/open_folder.h"

#include <system_error>

std::filesystem::path gf_appDataPath() {
    std::filesystem::path folder = shell::gf_roamingAppDataFolder();
    if (folder.empty()) gf_logError("Could not find the AppData path");
    return folder;
}

bool gf_showInExplorer(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error) || error) return false;
    if (!path.has_parent_path()) return false;
    // The opener runs with its own idea of the current folder, so it gets the full name.
    const std::filesystem::path parent = std::filesystem::absolute(path.parent_path(), error);
    if (error) return false;
    return shell::gf_openFolder(parent);
}
