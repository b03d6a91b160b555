// Test helpers for stands at run time: stands made around the test airport and installed as the
// park airport's table, learned uses, static aircraft on stands and the week slot of "now".
#pragma once

#include "aircraftdata/code_pools.h"
#include "airportparking/stand.h"
#include "airportparking/stand_table.h"
#include "foundation/traffic_clock.h"
#include "traffic/aircraft_builder.h"
#include "traffic/traffic_lists.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace engine_testing {

// A stand `metres` from the airport's reference point toward the bearing, facing `headingDeg`.
inline Stand standNear(const std::string& name, double bearingDeg, double metres, double headingDeg = 330.0,
                       double radiusMetres = 25.0) {
    const LatLon at = metresFrom(airport, bearingDeg, metres);
    return Stand(name, {}, {at.lat, at.lon, headingDeg * degreesToRadians}, radiusMetres, 0, false, false, false);
}

// Numbers the stands, finds their overlaps and makes them the park airport's table.
inline void installStands(std::vector<Stand> stands) {
    gf_numberStands(stands);
    gf_findOverlaps(stands);
    gf_installStands(stands);
}

inline Stand& standNumber(std::int32_t number) { return standTable.stands.at(static_cast<std::size_t>(number - 1)); }

inline LatLon placeOf(const Stand& stand) { return {stand.lat, stand.lon}; }

// A use learned from live traffic (not from the airport file).
inline ParkDataEntry learnedUse(const std::string& registration, std::int32_t weekday, std::vector<int> slots,
                                const std::string& callsign1 = "", const std::string& callsign2 = "",
                                AircraftIdentity ids = {}) {
    ParkDataEntry e;
    e.identity = ids;
    e.reg = registration;
    e.callsign1 = callsign1;
    e.callsign2 = callsign2;
    for (const int slot : slots) e.hh.set(static_cast<std::size_t>(slot));
    e.day = weekday;
    e.real = 1;
    return e;
}

inline void addUse(Stand& stand, ParkDataEntry entry) {
    entry.order = static_cast<std::int32_t>(stand.options.size()) + 1;
    stand.options.push_back(std::move(entry));
}

inline void setNow(std::int32_t weekday, std::int32_t slot) { currentWeekSlot.store(gf_weekSlotBits({weekday, slot})); }

// An active static aircraft parked on the stand.
inline AiAircraft& addStatic(std::int32_t number, const Stand& stand, const std::string& callsign,
                             const std::string& registration = "", std::uint32_t objectId = 0,
                             SimState state = SimState::active) {
    AircraftPerformance p;
    p.id = static_cast<std::int32_t>(staticAircraftList.size()) + 1;
    p.identity.callsign = callsign;
    p.identity.callsign1 =
        callsign.empty() || callsign.back() != '*' ? callsign : callsign.substr(0, callsign.size() - 1);
    p.identity.registration = registration;
    p.identity.ids.modelId = gf_internModel("B738");
    p.halfSpan = 0.01;
    AiAircraft ac(p, number, {stand.lat, stand.lon, stand.heading}, stand.cargo);
    ac.simState = state;
    ac.objectId = objectId != 0 ? objectId : 900 + static_cast<std::uint32_t>(p.id);
    staticAircraftList.push_back(ac);
    return staticAircraftList.back();
}

// An active live aircraft parked on the stand.
inline LiveAircraft& addParked(std::uint32_t hexid, std::uint32_t objectId, const Stand& stand,
                               AircraftCategory category = AircraftCategory::Large) {
    PositionRecord at = pointAt(placeOf(stand), 0, 0, 0, stand.heading * radiansToDegrees);
    at.stationary = true;
    LiveAircraft& ac = addActive(hexid, objectId, {at}, FlightState::parked, category);
    ac.standId = stand.number;
    ac.standPlace = {stand.lat, stand.lon, stand.heading};
    ac.position.heading = stand.heading;
    ac.identity.ids.modelId = gf_internModel("B738");
    return ac;
}

}  // namespace engine_testing
