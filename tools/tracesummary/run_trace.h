// A run as the simulator stand-in traced it: each AI object with its creation, removal and
// poses, and the scripted simulator events.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tracesummary {

struct TracedPose {
    double t = 0.0;  // the stand-in's seconds
    double lat = 0.0;
    double lon = 0.0;
    double altitudeFt = 0.0;
    double headingDeg = 0.0;
    double pitchDeg = 0.0;
    double bankDeg = 0.0;
    bool onGround = false;
};

struct TracedObject {
    std::uint32_t id = 0;
    std::string atcId;  // the callsign the program gave it
    std::string title;  // the livery
    double createdAt = 0.0;
    std::optional<double> removedAt;
    std::string removedReason;  // "client closed" when the stand-in removed it with its client
    std::vector<TracedPose> poses;
    // Static aircraft are named by their callsign with a "*" at its end.
    bool isStatic() const { return !atcId.empty() && atcId.back() == '*'; }
};

struct RunTrace {
    std::map<std::uint32_t, TracedObject> objects;  // by object id
    std::vector<std::string> scriptEvents;          // "quit", "pause", ...
    std::size_t exceptions = 0;
    std::size_t sessions = 0;  // clients that opened the link
    double lastSecond = 0.0;
};

// Reads a trace (JSON Lines). Throws std::runtime_error naming the file, or the line that is
// no JSON.
RunTrace gf_readRunTrace(const std::string& tracePath);

}  // namespace tracesummary
