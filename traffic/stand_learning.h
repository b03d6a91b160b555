// Learning which stands live aircraft use, by weekday and half hour: every stay at a stand of the
// park airport becomes or widens a learned use of that stand; and a live aircraft takes over the
// callsigns of the learned use of its flight.
#pragma once

#include "airportparking/stand.h"
#include "foundation/traffic_clock.h"
#include "traffic/live_aircraft.h"

#include <cstdint>

// How a stay is learned: the aircraft arrived at the stand, was created parked on it, or left
// it (pushing back, pulling out or vanishing).
enum class StandUse : std::int32_t { arrived = 0, createdParked = 1, left = 2, vanished = 3 };

// Learns one use of the stand by the aircraft now. Only registrations the dbase holds are
// learned, and the aircraft takes the dbase's identity for it. A use the airport file holds for
// the same registration and weekday in other half hours stops the learning. A stay that goes on
// widens its entry (up to 6 half hours, 8 for a heavy, 12 for a cargo aircraft), across midnight
// into a second entry for the new day. Nothing without a usable week slot (logged once).
void gf_addRealStandOption(std::int32_t standNumber, LiveAircraft& ac, StandUse use);

// Widens the learned use `order` (last learned at `learned`) by the half hours up to `now`; false
// when the stay is too long to be one use and a new entry is to be made. A stay that crossed
// midnight goes on in a new entry of today; `learned` then names it.
struct LearnedSlot {
    WeekSlot slot;
    std::int32_t order = 0;
};
bool gf_setOccupiedHalfHours(WeekSlot now, Stand& stand, std::int32_t order, LearnedSlot& learned, LiveAircraft& ac,
                             const std::string& registration, bool complete);

// The aircraft takes the two callsigns of the first learned use of its flight (same airline,
// callsign or callsign without its ghost mark) on the week slot's weekday within 10 half hours
// (14 for a heavy) of its half hour.
void gf_adoptParkDataNames(LiveAircraft& ac, WeekSlot weekSlot);
