// The park airport: the airport whose stands the static aircraft fill. Here also the current
// park airport as the other threads see it: the worker owns the park airport and
// publishes where it lies whenever it sets or gives it up; the traffic reader's ground rules
// read a whole copy.
#pragma once

#include "foundation/geo.h"

#include <mutex>
#include <optional>
#include <string>

// Whether a park airport is chosen.
bool gf_hasParkAirport();
// The chosen park airport's field elevation; nothing while none is chosen.
std::optional<double> gf_parkAirportElevation();
// The name of the stand kept free for the user at the park airport; empty when none is.
std::string gf_reservedStandName();
// Gives up the park airport, its list and a pending read of its file (run reset).
void gf_resetParkAirports();

struct ParkAirportPlace {
    LatLon position;         // degrees
    double elevation = 0.0;  // feet, the airport's field elevation
};

struct ParkAirportPlaceHolder {
    std::mutex mutex;
    std::optional<ParkAirportPlace> place;
};
inline ParkAirportPlaceHolder parkAirportPlace;

// Nothing while no park airport is set.
inline std::optional<ParkAirportPlace> gf_parkAirportPlace() {
    std::lock_guard lock(parkAirportPlace.mutex);
    return parkAirportPlace.place;
}

// The worker, when it sets the park airport (a place) or gives it up (nothing).
inline void gf_publishParkAirportPlace(std::optional<ParkAirportPlace> place) {
    std::lock_guard lock(parkAirportPlace.mutex);
    parkAirportPlace.place = place;
}

// No park airport (run reset and tests).
inline void gf_resetParkAirportPlace() { gf_publishParkAirportPlace(std::nullopt); }
