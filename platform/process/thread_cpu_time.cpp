// The calling thread's processor time from its own clock.
#include "platform/process/thread_cpu_time.h"

#include <time.h>

namespace platform {

std::chrono::nanoseconds gf_threadCpuTime() {
    timespec spent{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent) != 0) return std::chrono::nanoseconds{0};
    return std::chrono::seconds{spent.tv_sec} + std::chrono::nanoseconds{spent.tv_nsec};
}

}  // namespace platform
