// The static parking plan. Without stands there is nothing to plan.
#include "traffic/static_parking_plan.h"

bool gf_hasParkCandidates() { return false; }

void gf_dropCandidatesForStand(std::int32_t /*standNumber*/) {}

void gf_resetStaticParkingPlan() {}

std::int32_t gf_plannedCandidateCount() { return 0; }
