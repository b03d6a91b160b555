// Names of the aircraft categories.
#include "aircraftdata/aircraft_category.h"

// The table is built on the first call and kept, so the returned reference stays usable after the
// call and no text is copied.
const std::string& gf_categoryName(AircraftCategory category) {
    static const std::unordered_map<AircraftCategory, std::string> names{
        {AircraftCategory::Light, "Light"},       {AircraftCategory::Buzjets, "Buzjets"},
        {AircraftCategory::Large, "Large"},       {AircraftCategory::Heavy, "Heavy"},
        {AircraftCategory::HighPerf, "HighPerf"}, {AircraftCategory::Rotorcraft, "Rotorcraft"},
    };
    return gf_tableAt(names, category);
}
