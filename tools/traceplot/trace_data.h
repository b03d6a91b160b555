// What the plots are made of: each AI object's poses from a tarnwick-simhost trace, the raw
// traffic points of a feed file, and the flight states an engine test recorded.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace traceplot {

struct Pose {
    double t = 0.0;  // seconds of the stand-in's time
    double lat = 0.0;
    double lon = 0.0;
    double altitudeFt = 0.0;
    double headingDeg = 0.0;
    double pitchDeg = 0.0;
    double bankDeg = 0.0;
    bool onGround = false;
    bool gearDown = false;
    double flapsPercent = 0.0;
};

struct RawPoint {
    double t = 0.0;  // feed offset, seconds
    double lat = 0.0;
    double lon = 0.0;
    double altitudeFt = 0.0;
};

struct StateMark {
    double t = 0.0;
    std::string name;
};

// Keyed by the object's ATC ID (its callsign).
using Poses = std::map<std::string, std::vector<Pose>>;
using RawPoints = std::map<std::string, std::vector<RawPoint>>;
using StateMarks = std::map<std::string, std::vector<StateMark>>;

// The AI objects' "pose" lines. Throws std::runtime_error naming the file or line it cannot read.
Poses gf_readPoses(const std::string& tracePath);
// Feed lines "<offset> RTTFC,..." by callsign (field 9); comments and blank lines are skipped.
RawPoints gf_readRawPoints(const std::string& feedPath);
// JSON Lines {"t": seconds, "atcId": callsign, "state": name}.
StateMarks gf_readStateMarks(const std::string& statesPath);
// Without a states file: where the trace shows the aircraft touch down, lift off, move its gear
// or its flaps.
std::vector<StateMark> gf_marksFromPoses(const std::vector<Pose>& poses);

}  // namespace traceplot
