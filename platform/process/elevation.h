// Whether the process runs with administrator rights (the process token's elevation).
#pragma once

#include <optional>

namespace platform {

// True for a process with administrator rights (here: the effective user is root); nothing
// when that cannot be found out.
std::optional<bool> gf_processIsElevated();

}  // namespace platform
