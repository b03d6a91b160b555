// What a run did, counted from the stand-in's trace and the program's log, and the checks the
// end-to-end tests make of it: smooth movement and nothing left orphaned in the simulator.
#pragma once

#include "tools/routegen/demo_inputs.h"
#include "tools/tracesummary/run_trace.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tracesummary {

struct LogCounts {
    std::size_t liveriesMatched = 0;  // "<identity> =<step>= <title>" lines
    std::vector<std::string> errors;  // "==> " lines, without the mark
};

// Reads "Log.txt". Throws std::runtime_error when it cannot be read.
LogCounts gf_readLogCounts(const std::string& logPath);

struct RunSummary {
    std::size_t created = 0;         // AI objects, live and static
    std::size_t flying = 0;          // live objects seen in the air
    std::size_t landed = 0;          // ... that came down onto the ground
    std::size_t tookOff = 0;         // ... that left the ground
    std::size_t parkedAtStands = 0;  // live objects that stood still on a stand
    std::size_t staticPlaced = 0;
    std::size_t maxAtOnce = 0;
    std::size_t liveriesMatched = 0;
    std::size_t distinctLiveries = 0;
    std::vector<std::string> errors;
};

// An object counts as parked once it stood still on the ground for this long on a stand.
inline constexpr double parkedSeconds = 20.0;

RunSummary gf_summarise(const RunTrace& trace, const LogCounts& log, const std::vector<routegen::DemoStand>& stands);
std::string gf_summaryText(const RunSummary& summary);

// The callsign of the first live object (by creation) that "flew", "descended" (from above
// 2000 ft to below 1000 ft), "landed" or "tookOff";
// empty when none did. Throws std::invalid_argument for another kind.
std::string gf_firstThat(const RunTrace& trace, const std::string& kind);

// Moves that no aircraft makes, one text each (at most `limit`), from the poses a second apart:
// a jump faster than 650 kt or faster than 1.5 times the last few seconds' speeds, a ground run
// faster than 200 kt, climbing or sinking faster than 8000 fpm, a bank beyond 40 degrees or a
// pitch beyond 25. A second slower than the ones before is no fault: the aircraft fell behind
// while its program was not scheduled, and it does not make up for it by a jump.
std::vector<std::string> gf_unsmoothMoves(const RunTrace& trace, std::size_t limit = 20);

// Objects the simulator holds that nobody flies: two live ones at once under one callsign, one
// that hangs still in the air for 30 s, one still there when the trace ends.
std::vector<std::string> gf_orphans(const RunTrace& trace);

}  // namespace tracesummary
