// The static parking plan: the park airport's file read into the stand table, the wanted number
// of static aircraft, and the candidates for them (the to-add list), found by searching the
// learned stand uses from the current half hour backwards and ordered so that the best fit is
// created first; with the values of the last search passes that other parts read. All the
// worker's; gf_resetStaticParkingPlan empties them.
#pragma once

#include "aircraftdata/aircraft_identity.h"
#include "foundation/traffic_clock.h"

#include <cstdint>
#include <string>
#include <vector>

// One planned static parked aircraft.
struct ParkCandidate {
    std::int32_t standNumber = 0;
    std::int32_t fitOffset = 0;  // half hours before now of the learned use it stands for; 0 = now
    AircraftIdentity ids;
    std::string callsign1;
    std::string callsign2;
    std::string registration;
    // The learned use has no second callsign or goes on into the next half hour.
    bool staysNextHalfHour = false;
    friend bool operator==(const ParkCandidate&, const ParkCandidate&) = default;
};

// The best fit at the back.
inline std::vector<ParkCandidate> parkCandidates;

// What the plan's passes reached: the fit offsets (half hours) of the last real and soft pass
// (maxFitSoft -1 after a real pass), whether the last pass that found stands was a soft or a
// week pass, and the most aircraft that may stand parked (0 = no limit).
inline std::int32_t maxFitReal = 0;
inline std::int32_t maxFitSoft = -1;
inline bool lastPassSoft = false;
inline bool lastPassWeek = false;
inline std::int32_t maxParkedCount = 0;

// Whether candidates wait to become static aircraft.
bool gf_hasParkCandidates();
// How many candidates the running calculation has planned so far.
std::int32_t gf_plannedCandidateCount();
// A live aircraft parks on the stand: no static aircraft is planned there any more.
void gf_dropCandidatesForStand(std::int32_t standNumber);
// The plan and its pass values emptied (run reset).
void gf_resetStaticParkingPlan();

// Reads the park airport's file into the stand table and sets the reserved stand (the stand the
// user stands on is written to "my_park_airports.txt" first). Empty when all is well; else the
// error text: no file, a failed read, or a file the reader refused (logged).
std::string gf_readParkedFile();
// The whole plan for the park airport just read; the candidates then wait for their creation.
void gf_calculateStaticParking();
// The wanted number of parked aircraft from the stand count, the percentage and MAX_PARK_SEL; it
// becomes the most that may stand parked, and the window shows it with its percentage.
std::int32_t gf_wantedParkCount();
// The reserved stand and the stand under the user aircraft are kept free.
void gf_markReservedStands();
// The search passes (real by day, then by week with WEEK, soft by day and by week with PARK_SOFT)
// until `present` aircraft and the to-add list reach `wanted`.
void gf_searchCandidates(WeekSlot now, std::int32_t wanted, std::int32_t present);
// Logs the traffic time, the weekday and the half hour, and returns that week slot.
WeekSlot gf_logWeekSlot();
