// The 32-byte message from the simulator link to the traffic engine.
#pragma once

#include <cstdint>

enum class SimMessageType : std::int32_t {
    liveCreated = 0,     // object id, hexid, value 2 = height above ground
    staticCreated = 1,   // object id, static number
    objectRemoved = 2,   // object id
    groundState = 3,     // object id, id = on ground 0/1, value 1 = ground elevation, value 2 = height above ground
    staticCgReply = 4,   // object id, value 1 = CG height (feet), value 2 = static pitch (radians)
    blocked = 5,         // id = hexid; the engine accepts it, the simulator link never posts it
    creationFailed = 6,  // id
};

struct SimMessage {
    std::uint32_t objectId = 0;
    std::uint32_t id = 0;
    std::int32_t counter = 0;  // posted as 0; the engine counts with it while activation waits
    SimMessageType type = SimMessageType::liveCreated;
    double value1 = 0.0;
    double value2 = 0.0;
};
static_assert(sizeof(SimMessage) == 32);
