// The process's elevation, from its effective user.
#include "platform/process/elevation.h"

#include <unistd.h>

namespace platform {

std::optional<bool> gf_processIsElevated() { return geteuid() == 0; }

}  // namespace platform
