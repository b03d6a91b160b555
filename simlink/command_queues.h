// The command queues between the traffic engine and the simulator: positions, client events,
// creations and removals, filled by the setters under simCommandMutex and sent by the
// connection thread on each simulator frame; and the creations sent but not yet bound.
#pragma once

#include "simlink/add_request.h"
#include "simlink/position_command.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct EventCommand {
    std::uint32_t objectId = 0;
    std::uint32_t eventId = 0;  // client event id
    std::uint32_t data = 0;
};

// One aircraft's light switches, 0 off, 1 on.
struct LightSet {
    int nav = 0;
    int beacon = 0;
    int landing = 0;
    int taxi = 0;
    int strobes = 0;
    int logo = 0;
    int cabin = 0;
};

// Every member under simCommandMutex.
struct SimCommandQueues {
    SimCommandQueues() = default;
    SimCommandQueues(const SimCommandQueues&) = delete;
    SimCommandQueues& operator=(const SimCommandQueues&) = delete;

    // The position double buffer: the traffic tick fills its side and swaps the pointers; the
    // flush sends the simulator side.
    std::vector<PositionCommand> positionsA;
    std::vector<PositionCommand> positionsB;
    std::vector<PositionCommand>* trafficSide = &positionsA;
    std::vector<PositionCommand>* simSide = &positionsB;
    std::vector<EventCommand> events;
    std::vector<AddRequest> creations;
    std::vector<std::uint32_t> removals;
};
inline SimCommandQueues simCommandQueues;

// A creation sent and not yet bound to its object; on the connection thread only.
struct PendingCreation {
    std::uint32_t packetId = 0;
    std::uint32_t id = 0;  // hexid of a live aircraft, 1 to 9999 for a static one
    std::string callsign;
};
inline std::vector<PendingCreation> pendingCreations;

// Setters, from any thread; each takes simCommandMutex for its append.
void gf_queueAiCreation(const AddRequest& request);
void gf_queueEngineShutdown(std::uint32_t objectId);
void gf_queueEngineStart(std::uint32_t objectId);
void gf_queueLights(std::uint32_t objectId, const LightSet& lights);
void gf_queueNavLights(std::uint32_t objectId, std::uint32_t value);
void gf_queueCabinLights(std::uint32_t objectId, std::uint32_t value);
void gf_queueEvent(std::uint32_t objectId, std::uint32_t eventId, std::uint32_t data);
void gf_queueRemoval(std::uint32_t objectId);

// Swaps the two position sides; the caller holds simCommandMutex.
void gf_swapPositionSides(SimCommandQueues& queues);

// Once per simulator frame on the connection thread: never waits for the mutex.
void gf_flushSimCommands();

// Under simCommandMutex: room for `count` entries in every queue and in pendingCreations.
void gf_reserveCommandQueues(std::size_t count);
// Every queue and the pending creations emptied (between runs and in tests).
void gf_resetCommandQueues();
