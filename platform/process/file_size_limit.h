// Running a piece of work in a child process whose files cannot grow past a limit, so that
// tests see a full disk without filling one (or touching a device such as /dev/full).
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Forks; the child limits the size of every file it writes to maxFileBytes (a write beyond it
// fails instead of raising a signal), runs work and ends with its result. Gives that result,
// 125 when work threw, 128 + signal when a signal ended the child, -1 when no child started.
// Only what work leaves on disk reaches the caller: call it while no other thread runs.
int gf_runWithFileSizeLimit(std::uint64_t maxFileBytes, const std::function<int()>& work);

}  // namespace platform
