// One running program per user: an exclusive lock on a lock file, held until the process ends.
#pragma once

#include <filesystem>
#include <string_view>

namespace process {

// Where the lock file of `name` lies: in $XDG_RUNTIME_DIR, else in the temp folder with the
// user's id in its name (the temp folder is shared by all users).
std::filesystem::path gf_instanceLockPath(std::string_view name);

// False only when another process holds the lock. The lock stays taken for the life of the
// process (its descriptor is never closed; it goes with the process). A lock file that cannot be
// opened does not stop the program.
bool gf_takeInstanceLock(std::string_view name);

}  // namespace process
