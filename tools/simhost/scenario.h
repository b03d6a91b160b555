// The stand-in's scenario: the user aircraft (parked, or flying a path of timed points), the
// simulator's answers (version, refused titles, tail-number and object limits) and the
// scripted events. Read from JSON; see gf_parseScenario for the keys.
#pragma once

#include "platform/simconnect/simconnect_types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace simhost {

// What the OPEN message says, or that the version-mismatch exception comes instead.
enum class SimVersion { V5, V6, Wrong, Msfs, Mismatch };

std::optional<SimVersion> gf_parseSimVersion(std::string_view text);  // "v5", "v6", "wrong", "msfs", "mismatch"

struct UserPoint {
    double t = 0.0;  // seconds of running simulation
    double latitude = 0.0;
    double longitude = 0.0;
    std::optional<double> altitudeFt;  // the ground when absent
    double headingDeg = 0.0;
    std::optional<bool> onGround;  // from the height above ground when absent
};

enum class ScriptKind { Pause, Unpause, FlightLoaded, Jump, Quit };

struct ScriptEvent {
    double at = 0.0;  // seconds since the stand-in started
    ScriptKind kind = ScriptKind::Pause;
    bool asFileName = true;       // FlightLoaded: as EVENT_FILENAME, as the simulator sends it; else as EVENT
    std::string fileName;         // FlightLoaded
    UserPoint target;             // Jump: the new parked position
    bool positionChanged = true;  // Jump: send "PositionChanged"
};

struct Scenario {
    std::string title = "Tarnwick Demo Boeing 737-800";
    std::string atcModel = "B738";
    std::string atcId = "N737TW";
    // One point: parked there. The default is a stand at Zurich.
    std::vector<UserPoint> path = {UserPoint{0.0, 47.4581, 8.5555, std::nullopt, 160.0, true}};
    double groundAltitudeFt = 0.0;
    std::int64_t lightStates = 0;
    std::int64_t zuluStartUnix = 1717416000;  // 2024-06-03 12:00:00 UTC
    double startsAt = 0.0;                    // Open is refused before this second ("not started yet")
    bool running = true;                      // the simulation runs from the start
    SimVersion version = SimVersion::V5;
    std::vector<std::string> refusedTitles;  // creation fails with exception 22
    // ATC ID keeps this many characters (the simulator's limit by default); 0: all.
    std::size_t tailNumberLimit = simconnect::tailNumberLimit;
    std::size_t objectLimit = 1000;     // AI objects at once; 0: no limit
    std::uint32_t firstAiObjectId = 2;  // the id of the first AI object; the user aircraft is 1
    double staticCgFt = 7.5;
    double staticPitchRad = 0.01;
    std::vector<ScriptEvent> events;  // sorted by time
};

// Keys (all optional): title, atcModel, atcId, groundAltitudeFt, lightStates, zuluStart
// ("YYYY-MM-DDTHH:MM:SSZ"), startsAt, running, version, refusedTitles, tailNumberLimit,
// objectLimit, firstAiObjectId, staticCgFt, staticPitchRad, parked {lat, lon, headingDeg, altitudeFt},
// path [{t, lat, lon, altitudeFt, headingDeg, onGround}], events [{at, kind: pause | unpause |
// flightLoaded (form: filename | event, file) | jump (lat, lon, headingDeg, altitudeFt,
// positionChanged) | quit}]. Throws std::runtime_error naming the bad key.
Scenario gf_parseScenario(std::string_view jsonText);
Scenario gf_loadScenario(const std::string& path);

}  // namespace simhost
