// Stands at run time. No stand table is loaded yet, so no stand is found, marked or learned.
#include "traffic/stands.h"

bool gf_parkStandsLoaded() { return false; }

std::optional<FoundStand> gf_findParkingStand(const LatLon& /*position*/, const LiveAircraft& /*ac*/,
                                              double /*limitNm*/, bool /*wide*/) {
    return std::nullopt;
}

void gf_setStandLiveOccupied(std::int32_t /*number*/, bool /*occupied*/) {}

std::string gf_standName(std::int32_t number) { return number == 0 ? "sid==0?" : "sid==?"; }

void gf_addRealStandOption(std::int32_t /*number*/, const LiveAircraft& /*ac*/, std::int32_t /*mode*/) {}

void gf_resetStands() {}

// No static aircraft is placed without the static parking.
ParkedCount gf_countParkedStatics() { return {}; }

// No learned stand use is matched to live aircraft yet.
void gf_adoptParkDataNames(LiveAircraft& /*ac*/, WeekSlot /*weekSlot*/) {}
