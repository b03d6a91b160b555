// What the stand-in does with each call of a client: the simulator's answers, replies and
// exceptions (an exception names the call by its packet id).
#pragma once

#include "platform/simconnect/call.h"
#include "tools/simhost/sim_world.h"

#include <cstdint>

namespace simhost {

// Unknown or ended sessions are ignored.
void gf_handleCall(SimWorld& world, std::uint32_t sessionId, const simconnect::Call& call);

}  // namespace simhost
