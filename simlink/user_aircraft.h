// The user aircraft as the simulator reports it: its state, object id, on-ground flag, title,
// half wingspan and stand; the requests for them and the handlers of their replies.
#pragma once

#include "foundation/geo.h"
#include "foundation/user_aircraft_state.h"
#include "platform/simconnect/recv.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The worker's copy; only the worker reads and writes it.
inline UserAircraftState userState;

// The simulator's id of the user aircraft; only objects with a larger id are moved, removed or
// bound.
inline std::atomic<std::uint32_t> userObjectId{0};
inline std::atomic<bool> userOnGround{false};
inline std::atomic<bool> userOnGroundKnown{false};

// The last reply to the user-state request, copied whole under its lock.
UserAircraftState gf_latestUserState();
std::string gf_userTitle();
std::optional<double> gf_userHalfWingspan();  // nautical miles
std::string gf_userStandName();

// The stand under a position (empty unless on the ground at a stand). The stand table puts its
// look-up here; until then no stand is known.
using UserStandNameSource = std::function<std::string(const LatLon&)>;
void gf_setUserStandNameSource(UserStandNameSource source);

// Worker: asks for the state (unless the link has failed) and copies the previous reply's
// state into `out`.
void gf_requestUserPosition(UserAircraftState& out);
// Worker, once a run: the on-ground state once every simulator second; its reply sets
// simSecondTick. A failed request ends the run ("SIMCONNECT ERROR").
void gf_requestUserOnGround();
// Worker, once a run: the title and the ATC MODEL.
void gf_requestUserTitleAndModel();

// Connection thread: a SIMOBJECT_DATA reply to one of the user requests (106 to 109). The
// ATC MODEL reply may throw vel::UserErrorException 71 or 73.
void gf_onUserDataReply(const simconnect::Recv& message);

// Connection thread: records the stand the user stands on for the worker (flight loaded, a new
// flight file, the end of the connection).
void gf_storeUserStand();
// Worker: the stand recorded since the last call, if any.
std::optional<std::string> gf_takeUserStandRequest();

// Every user value back to its start (between runs and in tests); the stand source stays.
void gf_resetUserAircraft();
