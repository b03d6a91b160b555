// The park airport. It is chosen elsewhere and published with its place; here the engine reads
// what was published. No stand is reserved and no list of park airports is kept yet.
#include "traffic/park_airports.h"

bool gf_hasParkAirport() { return gf_parkAirportPlace().has_value(); }

std::optional<double> gf_parkAirportElevation() {
    const auto place = gf_parkAirportPlace();
    if (!place) return std::nullopt;
    return place->elevation;
}

// Only the park airport's place is published; its airport record, which holds the code, is not
// kept yet.
FixedCode<3> gf_parkAirportIata() { return {}; }

std::string gf_reservedStandName() { return {}; }

void gf_resetParkAirports() { gf_resetParkAirportPlace(); }

// No list of park airports is kept yet: there is none to read, choose, re-read, reorder or keep a
// stand for.
void gf_readMyParkAirports() {}

void gf_parkAirportStep(bool /*notice*/) {}

bool gf_rereadParkAirports(std::string& notice) {
    notice.clear();
    return false;
}

void gf_setDestinationFirst(const FixedCode<4>& /*icao*/, const LatLon& /*position*/) {}

void gf_storeParkAirportStand(const std::string& /*stand*/) {}

std::optional<LatLon> gf_firstParkAirportPosition() { return std::nullopt; }
