// The message line's notices as the other subsystems reach them.
#pragma once

#include "foundation/log.h"

#include <string>
#include <string_view>

// Until the window's message line exists there is nowhere to show a notice; what remains
// true is the log line the caller asked for.
inline void gf_showNotice(std::string_view text, bool log) {
    if (log && !text.empty()) gf_logLine(text);
}
