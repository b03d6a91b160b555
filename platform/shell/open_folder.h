// Showing a folder in the user's file manager.
#pragma once

#include <chrono>
#include <filesystem>

namespace shell {

// Starts "xdg-open <folder>" directly (no shell, so the name is one argument whatever it
// holds). True when the opener was started and did not fail within `settle`: an opener that
// is still running then (it may stay with the file manager) counts as success, like a shell
// that has handed the folder on. False when it cannot be started or exits with an error.
bool gf_openFolder(const std::filesystem::path& folder,
                   std::chrono::milliseconds settle = std::chrono::milliseconds(3000));

}  // namespace shell
