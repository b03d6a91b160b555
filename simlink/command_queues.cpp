// The setters of the command queues, the per-frame flush, and the creation and removal of AI
// objects.
#include "simlink/command_queues.h"

#include "foundation/log.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/time_texts.h"
#include "simlink/link_state.h"
#include "simlink/sim_ids.h"
#include "simlink/user_aircraft.h"

#include <fmt/format.h>

#include <mutex>

namespace {

// The traffic side stays: the worker fills it without the mutex and empties it itself.
void lf_clearSent(SimCommandQueues& queues) {
    // Clears positions on the simulator's side only. The caller holds simCommandMutex, since the
    // setters append to the other three queues under it.
    queues.simSide->clear();
    queues.events.clear();
    queues.creations.clear();
    queues.removals.clear();
}

simconnect::InitPosition lf_initPosition(const InitialPosition& from) {
    simconnect::InitPosition to;
    to.latitude = from.latitude;
    to.longitude = from.longitude;
    to.altitude = from.altitude;
    to.pitch = from.pitch;
    to.bank = from.bank;
    to.heading = from.heading;
    to.onGround = from.onGround;
    to.airspeed = from.airspeed;
    return to;
}

// Under simCommandMutex, from the flush.
void lf_createAiInSim(const AddRequest& request) {
    // A missing handle is turned into E_FAIL, so it takes the same path as a call the simulator
    // refused.
    const simconnect::HRESULT created =
        simHandle ? simconnect::AICreateNonATCAircraft(simHandle, request.liveryTitle, request.callsign,
                                                       lf_initPosition(request.initialPosition), sim_id::reqCreate)
                  : simconnect::E_FAIL;
    if (!simconnect::gf_succeeded(created)) {
        gf_logError(fmt::format("! Simcon call to create ac in sim failed, hexid:{}, liv: '{}', callsign: {})",
                                request.id, request.liveryTitle, request.callsign));
        // Returns before anything is added to pendingCreations, so a request that never went out
        // leaves no entry waiting for an answer.
        gf_simRequestError();
        return;
    }
    // SimConnect reports many errors later, in a message that names the packet. The id has to be
    // fetched straight after the create call, because another call on the handle would make a
    // different packet the last one sent.
    std::uint32_t packetId = 0;
    if (!simconnect::gf_succeeded(simconnect::GetLastSentPacketID(simHandle, packetId))) {
        gf_logError("GetLastSentPacketID");
        // The creation itself went out, so it is still recorded, with 0 in place of the packet id.
        packetId = 0;
    }
    pendingCreations.push_back(PendingCreation{packetId, request.id, request.callsign});
}

void lf_removeAiObject(std::uint32_t objectId) {
    // Keeps the user's own aircraft from being removed. With a user object id of 1, ids 0 and 1
    // are logged and skipped while 2 goes on to the simulator. The refusal does not count as a
    // link error.
    if (objectId <= userObjectId.load()) {
        gf_logError(fmt::format("SimConnect call to remove ac with objectid {}", objectId));
        return;
    }
    const simconnect::HRESULT removed =
        simHandle ? simconnect::AIRemoveObject(simHandle, objectId, sim_id::reqRemove) : simconnect::E_FAIL;
    if (!simconnect::gf_succeeded(removed)) {
        gf_logError(
            fmt::format("{} !SimConnect call to remove AI ac from sim failed, id {}?", gf_timeOfDayText(), objectId));
        gf_simRequestError();
    }
}

// A failed event shows a notice and the loop goes on with the next. The queue is emptied at the
// end either way, so a failed event is not tried again.
void lf_sendEvents(SimCommandQueues& queues) {
    for (const EventCommand& event : queues.events) {
        const bool flaps = event.eventId == sim_id::flapsSet;
        // The AI steers the flaps back unless it has let go of the aircraft around the event.
        if (flaps) simconnect::AIReleaseControl(simHandle, event.objectId, sim_id::reqReleaseControl);
        const simconnect::HRESULT sent = simHandle
                                             ? simconnect::TransmitClientEvent(simHandle, event.objectId, event.eventId,
                                                                               event.data, sim_id::notificationGroup, 0)
                                             : simconnect::E_FAIL;
        if (!simconnect::gf_succeeded(sent)) {
            // The second release of the flaps pair follows only an event that was sent.
            gf_showNotice(fmt::format("SimConnect TransmitClientEvent: {} fails", event.eventId), true);
        } else if (flaps) {
            simconnect::AIReleaseControl(simHandle, event.objectId, sim_id::reqReleaseControl);
        }
    }
    queues.events.clear();
}

void lf_append(const EventCommand& event) {
    std::lock_guard lock(simCommandMutex);
    simCommandQueues.events.push_back(event);
}

}  // namespace

// Only stores the request; the simulator call happens in the next flush that gets the mutex.
void gf_queueAiCreation(const AddRequest& request) {
    std::lock_guard lock(simCommandMutex);
    simCommandQueues.creations.push_back(request);
}

void gf_queueEngineShutdown(std::uint32_t objectId) { lf_append({objectId, sim_id::engineAutoShutdown, 0}); }
void gf_queueEngineStart(std::uint32_t objectId) { lf_append({objectId, sim_id::engineAutoStart, 0}); }

// Takes the mutex once for all seven events, so a flush cannot send half of a light set. Calling
// lf_append seven times would open gaps between them.
void gf_queueLights(std::uint32_t objectId, const LightSet& lights) {
    const auto data = [](int on) { return static_cast<std::uint32_t>(on); };
    std::lock_guard lock(simCommandMutex);
    auto& events = simCommandQueues.events;
    events.push_back({objectId, sim_id::navLightsSet, data(lights.nav)});
    events.push_back({objectId, sim_id::beaconLightsSet, data(lights.beacon)});
    events.push_back({objectId, sim_id::landingLightsSet, data(lights.landing)});
    events.push_back({objectId, sim_id::taxiLightsSet, data(lights.taxi)});
    events.push_back({objectId, sim_id::strobesSet, data(lights.strobes)});
    events.push_back({objectId, sim_id::logoLightsSet, data(lights.logo)});
    events.push_back({objectId, sim_id::cabinLightsSet, data(lights.cabin)});
}

void gf_queueNavLights(std::uint32_t objectId, std::uint32_t value) {
    lf_append({objectId, sim_id::navLightsSet, value});
}
void gf_queueCabinLights(std::uint32_t objectId, std::uint32_t value) {
    lf_append({objectId, sim_id::cabinLightsSet, value});
}
void gf_queueEvent(std::uint32_t objectId, std::uint32_t eventId, std::uint32_t data) {
    lf_append({objectId, eventId, data});
}

// The id is not checked here; the flush compares it with the user's object id before calling the
// simulator.
void gf_queueRemoval(std::uint32_t objectId) {
    std::lock_guard lock(simCommandMutex);
    simCommandQueues.removals.push_back(objectId);
}

// Exchanges two pointers and copies no positions. It takes no lock itself, and the flush reads
// simSide under simCommandMutex, so the caller must hold that mutex. The worker gets the former
// simulator side back and has to empty it before filling it again.
void gf_swapPositionSides(SimCommandQueues& queues) { std::swap(queues.trafficSide, queues.simSide); }

// Sends in a fixed order: positions, events, creations, removals. All of it happens under
// simCommandMutex, so the setters wait until the flush is through.
void gf_flushSimCommands() {
    // With the link failed, waiting commands are thrown away so that the queues do not keep
    // growing. This path waits for the mutex, unlike the normal one.
    if (simLinkFailed.load()) {
        std::lock_guard lock(simCommandMutex);
        lf_clearSent(simCommandQueues);
        return;
    }
    // Tries the mutex without waiting, so a busy worker cannot hold up the frame. The commands
    // stay queued when the try fails.
    std::unique_lock lock(simCommandMutex, std::try_to_lock);
    if (!lock.owns_lock()) return;  // the next frame catches up
    SimCommandQueues& queues = simCommandQueues;
    const std::uint32_t userId = userObjectId.load();
    if (simHandle) {
        for (const PositionCommand& command : *queues.simSide) {
            // Positions for the user's aircraft or a lower id are passed over silently, so traffic
            // data cannot move the user's aircraft.
            if (command.objectId <= userId) continue;
            simconnect::SetDataOnSimObject(simHandle, sim_id::defAiPosition, command.objectId, 0, 0,
                                           sim_id::positionBlockSize, &command.position);
        }
    }
    // Emptied even without a handle: those positions are dropped, not saved for a later
    // connection.
    queues.simSide->clear();
    lf_sendEvents(queues);
    // A failed call ends the run; nothing more is sent once it has.
    for (const AddRequest& request : queues.creations)
        if (!simLinkFailed.load()) lf_createAiInSim(request);
    // Requests skipped after a failure are dropped here along with those sent.
    queues.creations.clear();
    for (const std::uint32_t objectId : queues.removals)
        if (!simLinkFailed.load()) lf_removeAiObject(objectId);
    queues.removals.clear();
}

// Makes room up front so that filling the queues seldom allocates. It takes no lock and may move
// the storage, so it must run while neither the worker nor a flush uses the queues.
void gf_reserveCommandQueues(std::size_t count) {
    simCommandQueues.positionsA.reserve(count);
    simCommandQueues.positionsB.reserve(count);
    simCommandQueues.creations.reserve(count);
    simCommandQueues.removals.reserve(count);
    pendingCreations.reserve(count);
}

void gf_resetCommandQueues() {
    std::lock_guard lock(simCommandMutex);
    // Unlike the flush this also empties the worker's side, which the mutex does not guard, so the
    // worker must not be filling it. Both sides are cleared before the pointers go back to their
    // starting places, so both buffers end empty whichever way round they were.
    simCommandQueues.trafficSide->clear();
    lf_clearSent(simCommandQueues);
    simCommandQueues.trafficSide = &simCommandQueues.positionsA;
    simCommandQueues.simSide = &simCommandQueues.positionsB;
    pendingCreations.clear();
}
