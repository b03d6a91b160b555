// The record of one AI aircraft in the simulator, live or static; static parked aircraft are
// plain AiAircraft.
#pragma once

#include "aircraftdata/aircraft_performance.h"
#include "foundation/traffic_clock.h"
#include "simlink/add_request.h"
#include "traffic/aircraft_states.h"

#include <cstdint>
#include <utility>

// Position and heading of the stand an aircraft stands on or drives to.
struct StandPlace {
    double lat = 0.0;      // degrees
    double lon = 0.0;      // degrees
    double heading = 0.0;  // radians
};

struct AiAircraft : AircraftPerformance {
    std::uint32_t objectId = 0;  // the simulator's object id once created; 0 = none
    StandPlace standPlace;
    WeekSlot parkedSlot{0, 0};  // week slot at which it parked
    std::int32_t standId = 0;   // number in the stand table; 0 = none
    SimState simState = SimState::buffer;
    std::int32_t throttleIndex = 5;  // last step sent, 0 to 4; 5 = none yet
    std::int32_t flapsIndex = 4;     // last step sent, 0 to 3; 4 = none yet
    bool standCargo = false;         // cargo flag of the stand when it was taken
    bool removeWhenCreated = false;
    bool erase = false;      // drop the record at the end of this tick
    bool cancelled = false;  // creation withdrawn before it reached the simulator

    AiAircraft() = default;

    explicit AiAircraft(AircraftPerformance performance) : AircraftPerformance(std::move(performance)) {}

    // A static parked aircraft at a stand.
    AiAircraft(AircraftPerformance performance, std::int32_t stand, StandPlace place, bool cargoStand)
        : AircraftPerformance(std::move(performance)), standPlace(place), standId(stand), standCargo(cargoStand) {}

    bool isLive() const { return id > staticIdLimit; }
};
