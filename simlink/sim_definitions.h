// The declarations made once per connection: system events, data definitions, client events
// and the notification group.
#pragma once

#include "platform/simconnect/simconnect.h"

// Right after a successful Open, on the connection thread. The calls' results are ignored: a
// refused declaration comes back as the simulator's exception.
void gf_defineSimData(const simconnect::Handle& handle);
