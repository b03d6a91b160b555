// Stands of the park airport at run time: a stand by its number, the marks the engine sets on
// stands, their names for the log, the stand under the user aircraft, the stand a live aircraft
// parks on, and the week keys in which stand times are counted. The stand table is the worker's;
// it holds standTable.mutex while it changes what another thread reads (names and positions).
#pragma once

#include "airportparking/stand.h"
#include "foundation/geo.h"
#include "foundation/traffic_clock.h"
#include "traffic/ai_aircraft.h"
#include "traffic/live_aircraft.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the engine keeps of a stand it is about to use.
struct FoundStand {
    std::int32_t number = 0;  // 1..n in the stand table
    std::string name;
    StandPlace place;
    bool cargo = false;
    std::vector<std::uint32_t> overlaps;  // numbers of the stands it overlaps
};

// Whether the park airport's stands are loaded.
bool gf_parkStandsLoaded();
// The stand with that number, found by bisection of the numbered table; null for a number of 0
// or below or one the table does not hold. Good until the table changes.
Stand* gf_standByNumber(std::int32_t number);
FoundStand gf_foundStand(const Stand& stand);

// Marks the stand as taken (or freed) by a parked live aircraft; no such stand: nothing.
void gf_setStandLiveOccupied(std::int32_t number, bool occupied);
// A static aircraft is planned for or stands on the stand: it is selected and the stands it
// overlaps are blocked.
void gf_markSelected(Stand& stand);
// The stand's name; "sid==0?" for 0 and "sid==?" for a number that names no stand.
std::string gf_standName(std::int32_t number);

// The name of the stand within 55 m of the position while the user aircraft is on the ground;
// empty otherwise. Any thread: it holds the stand table's mutex throughout, and the answer for
// the last position asked is kept.
std::string gf_userStandName(const LatLon& position);

// The stand a live aircraft at the position parks on: the nearest within the limit (nautical
// miles) that fits it, or with the wide search a learned stand of its flight within 85 m. A
// stand up to 1.8 m too small is taken within 20 m, and then learns the aircraft's size (one
// learned update). Helipads are for rotorcraft only, and rotorcraft park only on helipads.
std::optional<FoundStand> gf_findParkingStand(const LatLon& position, const LiveAircraft& ac, double limitNm,
                                              bool wide);

// How many aircraft stand parked, and the average of their time at the stand in hours, as the
// window shows it (-1 while none is shown).
struct ParkedCount {
    std::int32_t count = 0;
    float averageFit = -1.0f;
    friend bool operator==(const ParkedCount&, const ParkedCount&) = default;
};

// Half hours at the stand summed over `count` aircraft, as the average in hours the window shows
// (0 without aircraft).
float gf_averageParkedHours(std::int64_t halfHours, std::int32_t count);

// Half-hour number within the week (weekday x 48 + slot - 48, 0..335).
std::int32_t gf_weekKey(WeekSlot slot);
// Half hours from `then` to `now`, taken into the week (0..335).
std::int32_t gf_halfHoursSince(WeekSlot now, WeekSlot then);
std::int32_t gf_previousWeekday(std::int32_t weekday);  // Monday's is 7
std::int32_t gf_nextWeekday(std::int32_t weekday);      // 7 is followed by 1
// Whether the week slot names a weekday 1..7 and a half hour 0..47. A clock that cannot give the
// time gives none; the first such slot after a good one is logged once, naming `where`.
bool gf_usableWeekSlot(WeekSlot slot, std::string_view where);

// The stand table, the park file's header values, the learned-update count and the user stand
// kept for the last position emptied (run reset).
void gf_resetStands();
