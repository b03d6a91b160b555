// One parking position of an airport (Stand) with the uses live traffic was seen to make of it
// (ParkDataEntry), the operations that record and widen such uses, and the half-hour lists
// they take.
#pragma once

#include "aircraftdata/aircraft_identity.h"
#include "foundation/half_hour_set.h"
#include "foundation/traffic_clock.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr double nmPerMeter = 0.0005399568034557236;  // 1/1852

// One observed use of a stand: who stood there, on which weekday, in which half hours.
struct ParkDataEntry {
    AircraftIdentity identity;
    std::string reg;  // an entry without registration is never written
    std::string callsign1;
    std::string callsign2;
    HalfHourSet hh;
    std::int32_t order = 0;            // 1-based within its stand; 0 = dropped, never written
    std::int32_t day = 0;              // 1 Monday ... 7 Sunday
    std::int32_t fromAirportFile = 0;  // 1 when it came with the parkpositions of an airport file
    std::int32_t real = 1;             // 1 learned from live traffic, 0 a soft (derived) entry
    bool cpl = false;                  // made as the aircraft left: the stay it records is complete
    // Run time only: its aircraft was present when the static parking searched, so the search
    // passes it by until the entries are numbered again. Not a dropped entry: it is written back.
    bool skipped = false;

    friend bool operator==(const ParkDataEntry&, const ParkDataEntry&) = default;
};

struct StandPosition {
    double lat = 0.0;      // degrees
    double lon = 0.0;      // degrees
    double heading = 0.0;  // radians
};

// The result of addOption: the new entry's order when one was added.
struct AddedOption {
    std::int32_t order = 0;
    bool added = false;
    friend bool operator==(const AddedOption&, const AddedOption&) = default;
};

struct Stand {
    // Radius in metres; the run-time flags start clear and room for 8 overlaps is reserved.
    Stand(std::string name_, std::vector<ParkDataEntry> options_, StandPosition position, double radiusMeters,
          std::int16_t type_, bool cargo_, bool ramp_, bool heli_);

    // Records one use observed now. An empty registration, a week slot outside the week, or the
    // same registration already recorded on that weekday in exactly that one half hour adds
    // nothing. The registration's dbase identity replaces the given one unless that came from
    // the dbase already. Each added entry counts one learned update.
    AddedOption addOption(const AircraftIdentity& identity, WeekSlot weekSlot, std::string_view callsign,
                          std::string_view registration, bool cpl);

    // Gives the entry of that order (never 0) a first, else a second callsign; a trailing "_" is
    // dropped and an empty callsign changes nothing.
    void setOptionCallsign(std::int32_t order, std::string_view callsign);

    // Sets the slots in the entry of that order, taking them from the back of the list until it
    // is empty. False when there is no such entry, or when a slot outside 0..47 stops the work
    // (logged; the slots set before it stay).
    bool updateOptions(std::vector<std::int32_t>& slots, std::int32_t order);

    // The same for a stay that crossed midnight: the list holds today's slots down to 0, then
    // yesterday's from 47 down. Yesterday's go to the first entry, today's (but the front slot)
    // to the second. False without the first entry; else whether the second exists.
    bool updateOptionsWrapped(std::vector<std::int32_t>& slots, std::int32_t firstOrder, std::int32_t secondOrder);

    std::vector<ParkDataEntry> options;   // in the order of their order numbers
    std::string name;                     // unique within its airport
    std::vector<std::uint32_t> overlaps;  // numbers of the stands this one overlaps
    double lat = 0.0;                     // degrees
    double lon = 0.0;                     // degrees
    double heading = 0.0;                 // radians
    double radius = 0.0;                  // nautical miles
    std::int32_t number = 0;              // 1..n within the stand table; 0 until numbered
    std::int16_t type = 0;                // the scenery's parking type; 0 for helipads and untyped stands
    bool manual = false;                  // added by hand to a learned file
    bool radiusChanged = false;           // the learned file changes the radius
    bool cargoChanged = false;            // the learned file changes the cargo flag
    bool selected = false;
    bool liveOccupied = false;
    bool reserved = false;
    bool blocked = false;
    bool cargo = false;
    bool ramp = false;
    bool heli = false;

    friend bool operator==(const Stand&, const Stand&) = default;
};

// The week slot's slot, then each earlier one, 47 following 0: n slots in all.
std::vector<std::int32_t> gf_halfHoursBack(WeekSlot weekSlot, std::int32_t n);
// Appends the same n slots to the list.
void gf_appendHalfHoursBack(std::vector<std::int32_t>& slots, std::int32_t n, WeekSlot weekSlot);

// The callsign without one trailing "_", the mark of a ghost aircraft.
std::string gf_withoutGhostMark(std::string_view callsign);
