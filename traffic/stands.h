// Stands of the park airport at run time: which stand a live aircraft parks on, the mark of a
// stand a live aircraft is parked on, stand names for the log, and the learned stand use.
#pragma once

#include "foundation/geo.h"
#include "traffic/ai_aircraft.h"
#include "traffic/live_aircraft.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the engine needs to know of a stand it is about to use.
struct FoundStand {
    std::int32_t number = 0;  // 1..n in the stand table
    std::string name;
    StandPlace place;
    bool cargo = false;
    std::vector<std::int32_t> overlaps;  // numbers of the stands it overlaps
};

// Whether the park airport's stands are loaded.
bool gf_parkStandsLoaded();
// The stand a live aircraft at the position would park on, within the limit (nautical miles).
std::optional<FoundStand> gf_findParkingStand(const LatLon& position, const LiveAircraft& ac, double limitNm,
                                              bool wide);
// Marks the stand as taken (or freed) by a parked live aircraft; no such stand: nothing.
void gf_setStandLiveOccupied(std::int32_t number, bool occupied);
// The stand's name; "sid==0?" for 0 and "sid==?" for a number that names no stand.
std::string gf_standName(std::int32_t number);
// Learns one use of the stand: mode 0 arrived, 1 created parked, 2 and 3 left it.
void gf_addRealStandOption(std::int32_t number, const LiveAircraft& ac, std::int32_t mode);
// How many aircraft stand parked, and the average fit of their stands; -1.0 without any.
struct ParkedCount {
    std::int32_t count = 0;
    float averageFit = -1.0f;
    friend bool operator==(const ParkedCount&, const ParkedCount&) = default;
};

// The static aircraft parked at the park airport's stands.
ParkedCount gf_countParkedStatics();
// The live aircraft takes over the callsigns the learned stand use at the week slot gives it.
void gf_adoptParkDataNames(LiveAircraft& ac, WeekSlot weekSlot);

// The stand table, the park file's header values and the learned-update count emptied.
void gf_resetStands();
