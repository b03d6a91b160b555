// The static parking plan. The plan is calculated when a park airport's file has been read;
// until then the to-add list stays empty.
#include "traffic/static_parking_plan.h"

bool gf_hasParkCandidates() { return !parkCandidates.empty(); }

void gf_dropCandidatesForStand(std::int32_t standNumber) {
    std::erase_if(parkCandidates, [standNumber](const ParkCandidate& c) { return c.standNumber == standNumber; });
}

std::int32_t gf_plannedCandidateCount() { return static_cast<std::int32_t>(parkCandidates.size()); }

void gf_resetStaticParkingPlan() {
    parkCandidates.clear();
    maxFitReal = 0;
    maxFitSoft = -1;
    lastPassSoft = false;
    lastPassWeek = false;
    maxParkedCount = 0;
}
