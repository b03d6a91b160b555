// The fixed numbers exchanged with the simulator: system events, data definitions, client
// events, the notification group and the request ids.
#pragma once

#include <cstdint>

namespace sim_id {

// System events.
inline constexpr std::uint32_t eventSim = 201;
inline constexpr std::uint32_t eventObjectAdded = 202;
inline constexpr std::uint32_t eventObjectRemoved = 203;
inline constexpr std::uint32_t eventFrame = 204;
inline constexpr std::uint32_t eventPositionChanged = 205;
inline constexpr std::uint32_t eventFlightLoaded = 206;

// Data definitions.
inline constexpr std::uint32_t defSpoilersThrottles = 401;
inline constexpr std::uint32_t defAiPosition = 402;
// lf_onUserState reads the reply to this definition by fixed offsets: eight doubles at bytes 0 to
// 56, then four 64-bit integers at 64 to 88, 96 bytes in all. Its fields have to be registered in
// that order and with those widths, or every later value shifts.
inline constexpr std::uint32_t defUserState = 403;
inline constexpr std::uint32_t defAircraftInRange = 404;
inline constexpr std::uint32_t defStaticCg = 405;
inline constexpr std::uint32_t defLightOnStates = 406;
inline constexpr std::uint32_t defUserTitle = 407;
inline constexpr std::uint32_t defUserModel = 408;
// The reply is read as one 64-bit integer at offset 0, and any nonzero value means on the ground.
inline constexpr std::uint32_t defUserOnGround = 409;

// Client events.
inline constexpr std::uint32_t beaconLightsSet = 207;
inline constexpr std::uint32_t navLightsSet = 208;
inline constexpr std::uint32_t taxiLightsSet = 209;
inline constexpr std::uint32_t strobesSet = 210;
inline constexpr std::uint32_t landingLightsSet = 211;
inline constexpr std::uint32_t cabinLightsSet = 212;
inline constexpr std::uint32_t logoLightsSet = 213;
inline constexpr std::uint32_t allLightsToggle = 214;
inline constexpr std::uint32_t freezeLatLonSet = 215;
inline constexpr std::uint32_t freezeAltitudeSet = 216;
inline constexpr std::uint32_t freezeAttitudeSet = 217;
inline constexpr std::uint32_t flapsSet = 218;
inline constexpr std::uint32_t spoilersSet = 219;
inline constexpr std::uint32_t gearSet = 220;
inline constexpr std::uint32_t engineAutoStart = 221;
inline constexpr std::uint32_t engineAutoShutdown = 222;
inline constexpr std::uint32_t throttleSet = 223;

inline constexpr std::uint32_t notificationGroup = 301;

// Requests.
inline constexpr std::uint32_t reqAircraftInRange = 101;
inline constexpr std::uint32_t reqStaticCg = 102;
inline constexpr std::uint32_t reqReleaseControl = 103;
inline constexpr std::uint32_t reqCreate = 104;
inline constexpr std::uint32_t reqRemove = 105;
// The user requests 106 to 109 are told apart by these numbers in gf_onUserDataReply, which
// ignores any other id, so a further user request also needs a case there.
inline constexpr std::uint32_t reqUserTitle = 106;
inline constexpr std::uint32_t reqUserModel = 107;
inline constexpr std::uint32_t reqUserOnGround = 108;
inline constexpr std::uint32_t reqUserState = 109;
inline constexpr std::uint32_t reqFlightPlan = 110;

// Bytes of the blocks set on AI aircraft.
inline constexpr std::uint32_t positionBlockSize = 64;
// SimConnect lays out a block set on an object by its data definition, so this size and the
// definition's fields have to change together.
inline constexpr std::uint32_t spoilersThrottlesBlockSize = 24;

}  // namespace sim_id
