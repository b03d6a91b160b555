// The main loop's state that outlives one pass, as the window reads it.
#pragma once

#include <cstdint>

// The per-second passes of the running main loop (0 while none runs). Any thread. No main loop
// runs yet, so no pass has been made.
inline std::int32_t gf_perSecondPassCount() { return 0; }
