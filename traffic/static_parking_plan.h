// The static parking plan: the candidates for static parked aircraft at the park airport's
// stands (the to-add list), ordered so that the best fit is created first, and the values of the
// last search passes that other parts read. All the worker's; gf_resetStaticParkingPlan empties
// them.
#pragma once

#include "aircraftdata/aircraft_identity.h"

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
