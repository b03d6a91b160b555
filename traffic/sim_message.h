// The 32-byte message from the simulator link to the traffic engine.
#pragma once

#include "traffic/aircraft_states.h"

#include <cstdint>

struct SimMessage {
    std::uint32_t objectId = 0;
    std::uint32_t id = 0;
    std::int32_t counter = 0;  // posted as 0; the engine counts with it while activation waits
    SimMessageType type = SimMessageType::liveCreated;
    double value1 = 0.0;
    double value2 = 0.0;
};
static_assert(sizeof(SimMessage) == 32);
