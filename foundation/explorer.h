// The user's roaming application-data folder and showing a file's folder in the file explorer.
#pragma once

#include <filesystem>

// The roaming application-data folder; the empty path (after the error line "Could not find
// the AppData path") when there is none.
std::filesystem::path gf_appDataPath();

// Opens the folder that holds the path in the file explorer. False when the path does not
// exist, has no parent folder, or the explorer could not be opened; callers show their own
// message then.
bool gf_showInExplorer(const std::filesystem::path& path);
