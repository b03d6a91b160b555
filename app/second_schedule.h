// Which of the slower work a per-second pass does, by the pass count n.
#pragma once

#include <cstdint>
#include <ostream>

struct SecondWork {
    // n a multiple of 5: the reader's reference position, the simulator time to RealTraffic,
    // freeing the reserved stand, the re-read request.
    bool every5 = false;
    bool every15 = false;  // the static-parking refresh phases, idle reader lamps
    bool every30 = false;  // the matching depth, the automatic range, the minute work
    bool everyMinute = false;
    bool every20Minutes = false;
    bool everyDay = false;
    // Only in seconds that carry no 5-second work:
    bool parkAirportStep = false;  // n a multiple of 16
    bool readerLamps = false;      // n a multiple of 59
    bool duplicateStatic = false;  // n a multiple of 61

    friend bool operator==(const SecondWork&, const SecondWork&) = default;
};
void PrintTo(const SecondWork& work, std::ostream* out);

SecondWork gf_secondWork(std::int32_t n);
