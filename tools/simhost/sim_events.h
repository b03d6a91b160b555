// Simulator events a client can map and transmit, and what each does to the object it names.
#pragma once

#include "tools/simhost/sim_object.h"

#include <cstdint>
#include <string_view>

namespace simhost {

// Event names compare without regard to case.
bool gf_isKnownSimEvent(std::string_view name);

// Applies the event with its data; false for an unknown name.
bool gf_applySimEvent(SimObject& object, std::string_view name, std::uint32_t data);

// The system events a client can subscribe to: "Sim", "ObjectAdded", "ObjectRemoved",
// "PositionChanged", "FlightLoaded", "Frame".
bool gf_isKnownSystemEvent(std::string_view name);

}  // namespace simhost
