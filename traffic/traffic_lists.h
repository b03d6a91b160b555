// The traffic engine's global containers: the live and static aircraft, the stack and queues
// that pace creations and removals, the simulator's messages and the created objects waiting
// for activation, the twin checks, the ghost list and the callsigns live traffic was seen with.
// All belong to the worker, which runs the traffic tick, unless said otherwise; gf_resetTraffic
// empties them.
#pragma once

#include "simlink/add_request.h"
#include "simlink/sim_message.h"
#include "traffic/ai_aircraft.h"
#include "traffic/live_aircraft.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

inline std::vector<LiveAircraft> liveAircraftList;
inline std::vector<AiAircraft> staticAircraftList;
// Hexids of live aircraft whose AddRequest is still to be built; used as a stack.
inline std::vector<std::uint32_t> AddingStack;
// Creation requests waiting for their turn (one every 50 ticks, live first).
inline std::deque<AddRequest> liveAddQueue;
inline std::deque<AddRequest> staticAddQueue;
// Object ids waiting to be removed (one every 10 ticks).
inline std::deque<std::uint32_t> RemovalQueue;

// Filled by the simulator link's thread through gf_postSimMessage, drained by every tick; the
// messages only under the mutex, which is taken before simCommandMutex, never after it.
struct SimMessageInbox {
    std::mutex mutex;
    std::vector<SimMessage> messages;
};
inline SimMessageInbox SimMessageQueue;

// Created objects counting their ticks up to activation; the counter is -1 once finished.
inline std::vector<SimMessage> PendingActivation;
// Hexids of live aircraft whose static twin is to be looked for, one a second.
inline std::deque<std::uint32_t> twinCheckQueue;
// Callsigns whose holder was removed as a ghost.
inline std::vector<std::string> ghostList;
// Callsigns the traffic reader saw while the static parking collected them.
inline std::unordered_set<std::string> liveIdentities;
// Ground reports every 20 ticks instead of every 100 while a flare runs.
inline bool fastPollFlag = false;

// The first live aircraft with this id (hexid) or object id; null when there is none. The
// pointer is good until the list changes.
LiveAircraft* gf_findLiveAc(std::uint32_t hexid);
LiveAircraft* gf_findLiveAcByObject(std::uint32_t objectId);
// The first static aircraft with this number or object id; null when there is none.
AiAircraft* gf_findStaticAc(std::uint32_t number);
AiAircraft* gf_findStaticAcByObject(std::uint32_t objectId);

// Destroys one live (static) aircraft by moving the last one into its place; the order of the
// others changes. An aircraft whose updates kept failing says how often first.
void gf_eraseLiveAc(std::size_t index);
void gf_eraseStaticAc(std::size_t index);
// Drops every live aircraft marked erase or cancelled, keeping the order of the others.
void gf_compactLiveAircraft();
