// The static parking plan: the candidates for static parked aircraft at the park airport's
// stands, ordered by how well their learned use fits the time, and the counts shown of it.
#pragma once

#include <cstdint>

// Whether candidates wait to become static aircraft.
bool gf_hasParkCandidates();
// How many candidates the running calculation has planned so far.
std::int32_t gf_plannedCandidateCount();
// A live aircraft parks on the stand: no static aircraft is planned there any more.
void gf_dropCandidatesForStand(std::int32_t standNumber);
// The plan, its shown counts and its calculating flag emptied (run reset).
void gf_resetStaticParkingPlan();
