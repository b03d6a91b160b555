// What the simulator link reports about the engine's objects (created, removed, ground state,
// static centre of gravity, blocked, creation failed), the activation of created aircraft after
// 200 ticks, and the removal of an aircraft from the simulator.
#pragma once

#include "simlink/add_request.h"
#include "simlink/sim_message.h"
#include "traffic/ai_aircraft.h"
#include "traffic/live_aircraft.h"

#include <cstdint>
#include <deque>
#include <string>

// Ticks from a creation report to the aircraft's activation.
inline constexpr std::int32_t activationTicks = 200;
// Ticks an aircraft without an object waits in its removal before it is dropped.
inline constexpr std::int32_t objectlessRemovalTicks = 500;

// Appends under the queue's mutex; from the simulator link's thread, holding no other lock.
void gf_postSimMessage(const SimMessage& message);
// Worker: handles every waiting message in order, then counts the created aircraft toward their
// activation. Throws what the livery matching throws for too many failed titles.
void gf_handleSimMessages();

// Asks for the aircraft's removal, by its sim state: a buffered one is dropped, a queued
// creation withdrawn, one being created removed once it is activated, an active one queued for
// removal. An aircraft already being removed or respawned is left alone.
void gf_removeAircraftFromSim(LiveAircraft& ac);
void gf_removeStaticFromSim(AiAircraft& ac);
// Takes the live aircraft out of the simulator without touching one not yet asked for: an active
// one is removed, a queued creation withdrawn (marked cancelled, for the caller to erase), one
// already handed on removed once it is created.
void gf_withdrawLiveAc(LiveAircraft& ac);
// The part of a withdrawal for an aircraft being created: its request, still in the queue, is
// dropped (marked cancelled); one already handed on is removed once it is created.
void gf_withdrawCreation(AiAircraft& ac, std::deque<AddRequest>& queue);

// Drops every request with the callsign, keeping the others' order; false for an empty
// callsign or when none was found.
bool gf_eraseAddRequest(std::deque<AddRequest>& queue, const std::string& callsign);

// Queues the object for removal unless it waits there already.
void gf_queueObjectRemoval(std::uint32_t objectId);
