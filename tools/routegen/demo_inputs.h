// What the demo hour is made of: the demo airport's stands (from its parking file) and the
// fleets of the demo reference data (from the data kit's fleet table).
#pragma once

#include "foundation/geo.h"

#include <string>
#include <vector>

namespace routegen {

struct DemoStand {
    std::string name;
    LatLon at;
    double headingDeg = 0.0;
    double radiusMetres = 0.0;
};

struct DemoFleetAircraft {
    std::string airline;  // ICAO code of the callsign
    std::string model;    // ICAO type designator
    std::string registration;
};

// The stands of a parking file's "parkpos" entries. Throws std::runtime_error naming the file
// when it does not parse or holds no stand.
std::vector<DemoStand> gf_readDemoStands(const std::string& parkingFile);

// Every registration of a fleet table ("airline operator model cargo pattern tokens...", {} in
// the pattern replaced by each token). Throws std::runtime_error naming the file and line of a
// line it cannot read.
std::vector<DemoFleetAircraft> gf_readDemoFleets(const std::string& fleetTable);

}  // namespace routegen
