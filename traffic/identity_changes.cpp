// Identity changes. Until they are followed, an aircraft keeps the identity it was born with and
// every record goes on with its position.
#include "traffic/identity_changes.h"

bool gf_checkIdentityChange(LiveAircraft& /*ac*/, const TrafficRecord& /*record*/) { return true; }
