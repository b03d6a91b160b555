// The steady clock in the units the engine keeps its stand times in (100 ns), as the Windows
// clock counts them.
#pragma once

#include <chrono>
#include <cstdint>
#include <ratio>

inline constexpr std::int64_t steadyUnitsPerSecond = 10000000;

inline std::int64_t gf_steadyNow() {
    using Units = std::chrono::duration<std::int64_t, std::ratio<1, steadyUnitsPerSecond>>;
    return std::chrono::duration_cast<Units>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
