// Which learned stand uses static aircraft can serve now: whether a use fits a stand at a weekday
// and half hour, whether its aircraft is here already, one search of every stand for candidates at
// a fit offset, whether a static aircraft still fits its stand, and the count of parked static
// aircraft. All on the worker.
#pragma once

#include "airportparking/stand.h"
#include "foundation/traffic_clock.h"
#include "traffic/ai_aircraft.h"
#include "traffic/stands.h"
#include "traffic/static_parking_plan.h"

#include <cstdint>
#include <vector>

// Which learned uses a search takes: those learned from live traffic or the soft (derived) ones,
// and those of the searched weekday or of any day (week mode).
enum class UseKind : std::int32_t { soft = 0, real = 1 };
enum class DayMatch : std::int32_t { anyDay = 0, sameDay = 1 };

// Whether the use serves the stand at the weekday and half hour: not dropped or passed by, of the
// kind and day asked, the half hour in its set, the stand no helipad (unless HELICOPTERS) and not
// blocked, and no active static aircraft on an overlapping stand too close for the use's model.
// A half hour past 47 throws std::out_of_range.
bool gf_isUsableAt(const ParkDataEntry& entry, UseKind kind, DayMatch day, std::int32_t weekday, std::int32_t slot,
                   const Stand& stand);

// Whether the aircraft of the use is here already: planned with its registration, seen in live
// traffic under one of its callsigns, or standing (or planned, or parked live) under one of them or
// its registration. Empty texts match nothing.
bool gf_isAlreadyPresent(const ParkDataEntry& entry);

// One search over the stands that are neither reserved nor selected, for the half hour `fitOffset`
// half hours before the week slot (on the previous weekday past midnight): each stand with a usable
// use gives one candidate and is selected. A use whose aircraft is present is passed by for the
// rest of the search. Nothing without a usable week slot (logged once); a failure part way is
// logged and keeps the candidates found.
void gf_searchStands(WeekSlot weekSlot, UseKind kind, DayMatch day, std::int32_t fitOffset,
                     std::vector<ParkCandidate>& candidates);

// Whether the static aircraft's learned use on the stand covers the week slot or one of the half
// hours back to the largest fit offset the last passes reached (into the previous weekday). A
// week slot the clock could not give keeps the aircraft (true, logged once).
bool gf_staticStillFits(WeekSlot weekSlot, std::int32_t standNumber, const AiAircraft& ac);

// The static aircraft parked (active or being removed); with `average` (and unless the last pass
// was a week pass) also the mean of their time at the stand in hours, which the window shows.
ParkedCount gf_countParkedStatics(bool average);
