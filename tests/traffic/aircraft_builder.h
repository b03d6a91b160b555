// Test helpers for the engine's unit tests: points and live aircraft made directly, with fresh
// engine state and the command queues read back instead of a simulator.
#pragma once

#include "foundation/folders.h"
#include "simlink/command_queues.h"
#include "simlink/user_aircraft.h"
#include "support/scoped_env.h"
#include "support/scratch_folder.h"
#include "traffic/engine_fixture.h"
#include "traffic/traffic_lists.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace engine_testing {

inline PositionRecord pointAt(LatLon at, double altitude, double groundSpeed, std::int32_t due, double track = 90.0) {
    PositionRecord p;
    p.lat = at.lat;
    p.lon = at.lon;
    p.altitude = altitude;
    p.groundSpeed = groundSpeed;
    p.trueAirspeed = groundSpeed;
    p.track = track;
    p.dueTick = due;
    p.airborne = altitude > 0.0;
    return p;
}

// The point `metres` from `from` toward the bearing (degrees).
inline LatLon metresFrom(LatLon from, double bearingDeg, double metres) {
    return gf_destinationPoint(from, bearingDeg * degreesToRadians, metres / 0.3048);
}

inline AircraftPerformance performanceOf(std::uint32_t hexid, AircraftCategory category,
                                         const std::string& callsign = "KLM1234") {
    AircraftPerformance p;
    p.id = static_cast<std::int32_t>(hexid);
    p.category = category;
    p.identity.callsign = callsign;
    p.identity.callsign1 = callsign;
    p.identity.registration = "PH-BXA";
    p.halfSpan = 0.01;
    p.maxClimbStep = gf_maxClimbStep(category);
    p.standTaxiSpeed = gf_standTaxiSpeed(category);
    p.rotationPitch = -6.0 * degreesToRadians;
    p.climbPitch = -15.0 * degreesToRadians;
    p.rotationTicks = 200;
    p.pitchTicks = 300;
    p.flareTicks = 400;
    p.settleTicks = 350;
    p.liveryTitle = installedTitles.front();
    return p;
}

// Appends a live aircraft with the points and gives it back.
inline LiveAircraft& addLive(std::uint32_t hexid, const std::vector<PositionRecord>& points,
                             AircraftCategory category = AircraftCategory::Large,
                             const std::string& callsign = "KLM1234") {
    LiveAircraft ac(performanceOf(hexid, category, callsign), points.front(), 1766318400.0);
    for (std::size_t i = 1; i < points.size(); ++i) ac.stream.push_back(points[i]);
    liveAircraftList.push_back(std::move(ac));
    return liveAircraftList.back();
}

// An aircraft in the simulator, driven: active with an object and its position at the first point.
inline LiveAircraft& addActive(std::uint32_t hexid, std::uint32_t objectId, const std::vector<PositionRecord>& points,
                               FlightState state = FlightState::flying,
                               AircraftCategory category = AircraftCategory::Large) {
    LiveAircraft& ac = addLive(hexid, points, category, "KLM" + std::to_string(hexid % 10000));
    ac.simState = SimState::active;
    ac.objectId = objectId;
    ac.flightState = state;
    ac.onGround = !points.front().airborne;
    ac.position.latitude = points.front().lat;
    ac.position.longitude = points.front().lon;
    ac.position.altitude = points.front().altitude;
    ac.position.heading = points.front().track * degreesToRadians;
    return ac;
}

// Fresh engine, link and livery state, the log in a private folder, no simulator.
class EngineUnitTest : public ::testing::Test {
protected:
    EngineUnitTest() {
        resetEngineWorld(5);
        userState = {};
        userState.latitude = userStand.lat;
        userState.longitude = userStand.lon;
        userOnGround.store(true);
        realTrafficOnThisPc.store(false);
    }
    ~EngineUnitTest() override { clearEngineWorld(); }

    // Client events queued for the object, in order: {event id, data}.
    static std::vector<std::pair<std::uint32_t, std::uint32_t>> eventsFor(std::uint32_t objectId) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> found;
        std::lock_guard lock(simCommandMutex);
        for (const EventCommand& e : simCommandQueues.events)
            if (e.objectId == objectId) found.emplace_back(e.eventId, e.data);
        return found;
    }
    static void clearEvents() {
        std::lock_guard lock(simCommandMutex);
        simCommandQueues.events.clear();
    }

    std::string logBody() { return folder_.logBody(); }
    static LiveAircraft* live(std::uint32_t hexid) { return gf_findLiveAc(hexid); }

    ScratchFolder folder_;

private:
    const testing_support::ScopedEnv appData_{"TARNWICK_APPDATA", (folder_.path() / "roaming").string()};
};

}  // namespace engine_testing
