// The handling of every message the simulator sends, on the connection thread: the opening
// with its version check, the run state, events that end a flight, added and removed objects,
// frames, data replies, the binding of created objects and the simulator's exceptions.
#pragma once

#include "platform/simconnect/recv.h"

#include <cstdint>
#include <vector>

// Objects announced by ObjectAdded and not yet seen in an aircraft-in-range reply; on the
// connection thread only.
inline std::vector<std::uint32_t> addedObjectIds;

// The dispatch procedure handed to CallDispatch. Throws what the handlers throw (user errors
// 71, 73, 78, 95); the connection thread catches it.
void gf_dispatchSimMessage(const simconnect::Recv& message, void* context);
