// The user's known folders, each found the way this machine keeps them; empty when unknown.
#pragma once

#include <filesystem>

namespace shell {

// Roaming application data: $TARNWICK_APPDATA, else $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path gf_roamingAppDataFolder();
// Documents: $TARNWICK_DOCUMENTS, else ~/Documents.
std::filesystem::path gf_documentsFolder();
// Program Files and Program Files (x86): $TARNWICK_PROGRAMFILES and $TARNWICK_PROGRAMFILES_X86.
// There is no such folder here unless configured, so callers must treat empty as "none".
std::filesystem::path gf_programFilesFolder();
std::filesystem::path gf_programFilesX86Folder();

}  // namespace shell
