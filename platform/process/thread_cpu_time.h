// The processor time the calling thread has used, for measuring a loop's own load.
#pragma once

#include <chrono>

namespace platform {

// Since the thread started; zero when the system cannot tell.
std::chrono::nanoseconds gf_threadCpuTime();

}  // namespace platform
