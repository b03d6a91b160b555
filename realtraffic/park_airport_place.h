// Where the park airport lies, as the traffic reader's ground rules see it: the worker owns the
// park airport and publishes its place whenever it sets or gives it up; the reader reads a whole
// copy.
#pragma once

#include "foundation/geo.h"

#include <mutex>
#include <optional>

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
