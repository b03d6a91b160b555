// The 20-minute adjustment of the static parking to the time of day: static aircraft whose
// learned use has ended are replaced or removed, surplus ones removed, one about to leave is
// created again under its departure callsign, and new candidates are planned. All on the worker.
#pragma once

#include "aircraftdata/aircraft_identity.h"
#include "foundation/traffic_clock.h"

#include <cstdint>
#include <string>
#include <vector>

// A static aircraft that stays.
struct KeepEntry {
    std::string callsign;
    std::string callsign1;
    std::string callsign2;
    std::string registration;
    AircraftIdentity ids;
    WeekSlot parkedSlot{0, 0};
    std::int32_t standNumber = 0;
    bool absentNextHalfHour = false;  // its learned use does not go on into the next half hour
    friend bool operator==(const KeepEntry&, const KeepEntry&) = default;
};

// A static aircraft to remove.
struct RemoveEntry {
    std::string callsign;
    std::int32_t standNumber = 0;
    friend bool operator==(const RemoveEntry&, const RemoveEntry&) = default;
};

inline std::vector<KeepEntry> keepList;
inline std::vector<RemoveEntry> removeList;

// The adjustment. Nothing without a usable week slot (logged). With a wanted count of 0 no parked
// live aircraft is removed; the static ones go.
void gf_adjustParking();
// The keep and remove lists emptied (a new plan, the park airport given up, the run reset).
void gf_resetStaticAdjustment();
