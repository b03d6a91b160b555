// The simulator's reports handled on the worker, the activation of created aircraft, and the
// removal of aircraft from the simulator.
#include "traffic/sim_messages.h"

#include "aircraftdata/livery_matching.h"
#include "foundation/log.h"
#include "foundation/settings_catalogue.h"
#include "foundation/traffic_clock.h"
#include "simlink/sim_ids.h"
#include "traffic/air_flight.h"
#include "traffic/aircraft_configuration.h"
#include "traffic/flight_plans.h"
#include "traffic/live_birth.h"
#include "traffic/stands.h"
#include "traffic/traffic_lists.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace {

using T = SimMessageType;

// Carries aircraft through their life in the simulator, driven by messages the simulator link
// posts to a locked queue. gf_handleSimMessages matches each message to an aircraft by id or
// object id; created ones then wait in PendingActivation, counted once per call, before they
// become active. Removal runs the other way: the state changes and the object id goes into
// RemovalQueue, but the aircraft is erased only when the simulator reports the object gone. A
// removal asked for during creation is either cancelled in the add queue or remembered in
// removeWhenCreated until activation.
constexpr double radiansPerDegree = std::numbers::pi / 180.0;
constexpr std::int32_t finishedEntry = -1;
constexpr std::int32_t firstLightToggle = 49;
constexpr std::int32_t secondLightToggle = 99;

bool lf_beingRemoved(const AiAircraft& ac) {
    // In a livery respawn the old object is already going, so it counts as being removed although
    // the aircraft itself stays.
    return ac.simState == SimState::removingfromsim || ac.simState == SimState::liveryrespawn;
}

// The part of the removal both kinds share; false when nothing is to be queued.
bool lf_startRemoval(AiAircraft& ac) {
    // A buffered aircraft has no object in the simulator, so marking it for erasure is enough.
    if (ac.simState == SimState::buffer) {
        ac.erase = true;
        return false;
    }
    // A second request would free a stand someone else holds by now and queue the object twice.
    if (lf_beingRemoved(ac) || ac.removeWhenCreated) return false;
    if (ac.simState == SimState::adding2sim) {
        // A request still in a queue can be taken back. Once it has left the queue the object may
        // yet appear, so the removal waits for activation. Both queues are tried because live and
        // static aircraft share this step.
        if (gf_eraseAddRequest(liveAddQueue, ac.identity.callsign) ||
            gf_eraseAddRequest(staticAddQueue, ac.identity.callsign))
            ac.cancelled = true;
        else
            ac.removeWhenCreated = true;
        return false;
    }
    return true;
}

void lf_queueRemovalOf(AiAircraft& ac) {
    ac.simState = SimState::removingfromsim;
    // Object id 0 means there is no object to remove, so nothing is queued.
    if (ac.objectId == 0) {
        gf_logError(fmt::format("{} removing act {}, with objectid=0 ?", "removeAircraftFromSim",
                                flightIdentityText(ac.identity)));
        return;
    }
    gf_queueObjectRemoval(ac.objectId);
}

void lf_removeFlightPlanOf(LiveAircraft& ac) {
    if (!ac.flightPlanSet) return;
    gf_removeFlightPlan(ac.objectId);
    ac.flightPlanSet = false;
}

void lf_handleObjectRemoved(std::uint32_t objectId) {
    // Aircraft without an object carry id 0; without this test such a report would match the first
    // of them.
    if (objectId == 0) return;
    for (std::size_t i = 0; i < liveAircraftList.size(); ++i) {
        LiveAircraft& ac = liveAircraftList[i];
        if (ac.objectId != objectId) continue;
        // The old object's plan goes with it; the new object gets a file of its own.
        lf_removeFlightPlanOf(ac);
        if (ac.simState == SimState::liveryrespawn) {
            // Only the object is gone: the aircraft returns to the buffer to be created again. Its
            // id is cleared after the flight plan was removed, since that removal needs the old
            // id.
            ac.simState = SimState::buffer;
            ac.throttleIndex = 5;
            ac.flapsIndex = 4;
            ac.objectId = 0;
            return;
        }
        // The simulator took away an aircraft parked on a stand: the stand is free again.
        if (ac.simState == SimState::active && ac.flightState == FlightState::parked)
            gf_setStandLiveOccupied(ac.standId, false);
        // For an aircraft already in removingfromsim no stand is freed here:
        // gf_removeAircraftFromSim did so when the removal began, and another aircraft may hold
        // the stand by now. The erase shifts the list, so the loop must end with it.
        gf_eraseLiveAc(i);
        return;
    }
    for (std::size_t i = 0; i < staticAircraftList.size(); ++i) {
        if (staticAircraftList[i].objectId != objectId) continue;
        gf_eraseStaticAc(i);
        return;
    }
}

void lf_handleBlocked(std::uint32_t hexid) {
    LiveAircraft* ac = gf_findLiveAc(hexid);
    if (ac == nullptr) return;
    if (ac->simState == SimState::buffer) {
        gf_logLine(fmt::format("{} {} will be removed from buffer while blocked", gf_trafficTimeOfDayText(),
                               flightIdentityText(ac->identity)));
        ac->erase = true;
    } else if (ac->simState == SimState::active) {
        gf_logLine(
            fmt::format("{} removed from simulator immediately while blocked", flightIdentityText(ac->identity)));
        gf_removeAircraftFromSim(*ac);
    }
}

void lf_handleCreationFailed(std::uint32_t id) {
    // Ids up to staticIdLimit belong to static aircraft, larger ones to live aircraft.
    if (id <= static_cast<std::uint32_t>(staticIdLimit)) {
        const auto it = std::find_if(staticAircraftList.begin(), staticAircraftList.end(),
                                     [id](const AiAircraft& ac) { return std::uint32_t(ac.id) == id; });
        if (it == staticAircraftList.end()) return;
        const std::size_t index = static_cast<std::size_t>(it - staticAircraftList.begin());
        // The livery matching is told first, while the aircraft still exists; the erase
        // invalidates the iterator.
        gf_liveryCreationFailed(*it);
        gf_eraseStaticAc(index);
        return;
    }
    const auto it = std::find_if(liveAircraftList.begin(), liveAircraftList.end(),
                                 [id](const LiveAircraft& ac) { return std::uint32_t(ac.id) == id; });
    if (it == liveAircraftList.end()) return;
    const std::size_t index = static_cast<std::size_t>(it - liveAircraftList.begin());
    // Born parked, it had marked its stand; nobody stands there now.
    gf_setStandLiveOccupied(it->standId, false);
    gf_liveryCreationFailed(*it);
    gf_eraseLiveAc(index);
}

void lf_handleGroundState(const SimMessage& m) {
    LiveAircraft* ac = gf_findLiveAcByObject(m.objectId);
    if (ac == nullptr) return;
    const bool reportsGround = m.id == 1;
    // A ground report counts as a touchdown only for an aircraft held to be in the air, neither
    // taking off nor leaving the simulator.
    if (reportsGround && !ac->onGround && ac->takeOffCounter < 2 && ac->simState != SimState::removingfromsim &&
        ac->flightState != FlightState::take_off)
        gf_applyTouchdown(*ac);
    ac->heightAboveGround = m.value2;
    // On the ground the altitude follows the simulator's ground plus the height of the aircraft's
    // reference point: ground 350 and height 12 give 362. In the air the altitude is left alone.
    if (ac->onGround || ac->takeOffCounter > 1) ac->position.altitude = m.value1 + ac->staticCgHeight;
}

void lf_handleStaticCg(const SimMessage& m) {
    LiveAircraft* ac = gf_findLiveAcByObject(m.objectId);
    if (ac == nullptr) return;
    // A height outside 1 to 35 is ignored and the previous one kept.
    if (m.value1 >= 1.0 && m.value1 <= 35.0) ac->staticCgHeight = m.value1;
    ac->staticPitch = m.value2;
    // Pitch is in radians. Values at or below -1 degree or above 2.5 degrees are replaced, so a
    // reported 3 degrees becomes 0.7, while exactly 2.5 is kept.
    if (m.value2 <= -1.0 * radiansPerDegree || m.value2 > 2.5 * radiansPerDegree)
        ac->staticPitch = 0.7 * radiansPerDegree;
}

void lf_handleLiveCreated(const SimMessage& m) {
    LiveAircraft* ac = gf_findLiveAc(m.id);
    // Nobody waits for this object (the aircraft went meanwhile): it must not stay behind.
    if (ac == nullptr || ac->simState != SimState::adding2sim) {
        if (m.objectId > 2) gf_queueObjectRemoval(m.objectId);
        return;
    }
    // The aircraft joins the waiting list only if gf_onObjectCreated accepts the object.
    if (gf_onObjectCreated(*ac, m)) PendingActivation.push_back(m);
}

void lf_handleStaticCreated(const SimMessage& m) {
    const AiAircraft* ac = gf_findStaticAc(m.id);
    if (ac == nullptr || ac->simState != SimState::adding2sim) {
        if (m.objectId > 2) gf_queueObjectRemoval(m.objectId);
        return;
    }
    // The object id travels in the message and reaches the static aircraft only at activation.
    PendingActivation.push_back(m);
}

void lf_activateLive(LiveAircraft& ac) {
    // front() throws on an empty stream, so an aircraft without points is treated as being on the
    // ground.
    const bool airborne = !ac.stream.empty() && ac.stream.front().airborne;
    LightSet lights;
    if (airborne) {
        gf_startEngines(ac);
        gf_setSpoilers(ac, false);
        // At altitude 8000 and 2500 above ground the lights are 1, 1, 1, 0, 1, 1, 1; at altitude
        // 15000 the third and sixth go out. Exactly 10000 still counts as low.
        const bool low = ac.position.altitude <= 10000.0;
        lights = {1, 1, low ? 1 : 0, 0, 1, low ? 1 : 0, ac.heightAboveGround >= 2000.0 ? 1 : 0};
        gf_setLights(ac, lights);
    } else {
        const bool parked = ac.flightState == FlightState::parked;
        gf_setSpoilers(ac, false);
        if (parked)
            gf_shutDownEngines(ac);
        else
            gf_startEngines(ac);
        // A setting decides this light only for parked aircraft; a moving one always has it on.
        const int nav = parked ? (settings::NAV_LIGHTS_WHILE_PARKED.value.load() ? 1 : 0) : 1;
        lights = {nav, parked ? 0 : 1, 0, ac.flightState == FlightState::taxi ? 1 : 0, 0, 1, 1};
        gf_setLights(ac, lights);
        gf_setThrottle(ac, gf_throttleFor(ac, 0));
        gf_setFlaps(ac, ac.flightState == FlightState::taxi ? 1 : 0);
    }
    ac.simState = SimState::active;
    // Its removal was asked while it was being created: now that it exists it can go.
    if (ac.removeWhenCreated) {
        // The order matters: the aircraft must be active and the flag cleared before the call, as
        // lf_startRemoval would otherwise defer the removal again or refuse it.
        ac.removeWhenCreated = false;
        gf_removeAircraftFromSim(ac);
    }
}

void lf_activateStatic(AiAircraft& ac, std::uint32_t objectId) {
    ac.simState = SimState::active;
    // Set before a deferred removal below, which needs the id to queue the object.
    ac.objectId = objectId;
    gf_setParkedConfiguration(ac);
    gf_logLine(fmt::format("{:8}: {:8} parked", gf_standName(ac.standId), ac.identity.callsign));
    if (ac.removeWhenCreated) {
        ac.removeWhenCreated = false;
        gf_removeStaticFromSim(ac);
    }
}

// One count for every created aircraft; those at 200 become active. An entry whose aircraft has
// gone meanwhile is dropped.
void lf_activateCreated() {
    bool finished = false;
    // Finished entries are only marked in this loop and erased after it, so the iteration stays
    // valid.
    for (SimMessage& entry : PendingActivation) {
        const bool live = entry.type == T::liveCreated;
        if (live) {
            LiveAircraft* ac = gf_findLiveAc(entry.id);
            // A different object id means the entry belongs to an earlier object of this aircraft.
            if (ac == nullptr || ac->objectId != entry.objectId) {
                entry.counter = finishedEntry;
                finished = true;
                continue;
            }
            if (entry.counter < activationTicks) {
                // Counting starts at 0, so the toggles go out on the 50th and 100th pass. Static
                // aircraft get none.
                if (entry.counter == firstLightToggle || entry.counter == secondLightToggle)
                    gf_queueEvent(entry.objectId, sim_id::allLightsToggle, 0);
                ++entry.counter;
                continue;
            }
            lf_activateLive(*ac);
        } else {
            AiAircraft* ac = gf_findStaticAc(entry.id);
            // The object id cannot be compared here, since a static aircraft receives it only at
            // activation.
            if (ac == nullptr) {
                entry.counter = finishedEntry;
                finished = true;
                continue;
            }
            if (entry.counter < activationTicks) {
                ++entry.counter;
                continue;
            }
            lf_activateStatic(*ac, entry.objectId);
        }
        entry.counter = finishedEntry;
        finished = true;
    }
    if (finished) std::erase_if(PendingActivation, [](const SimMessage& e) { return e.counter == finishedEntry; });
}

}  // namespace

void gf_postSimMessage(const SimMessage& message) {
    std::lock_guard lock(SimMessageQueue.mutex);
    SimMessageQueue.messages.push_back(message);
}

void gf_handleSimMessages() {
    // Held for the whole pass, so posting waits until all messages are handled. Nothing called
    // from here may use gf_postSimMessage, as the mutex is not recursive.
    std::lock_guard lock(SimMessageQueue.mutex);
    for (const SimMessage& m : SimMessageQueue.messages) {
        switch (m.type) {
            case T::liveCreated:
                lf_handleLiveCreated(m);
                break;
            case T::staticCreated:
                lf_handleStaticCreated(m);
                break;
            case T::objectRemoved:
                lf_handleObjectRemoved(m.objectId);
                break;
            case T::groundState:
                lf_handleGroundState(m);
                break;
            case T::staticCgReply:
                lf_handleStaticCg(m);
                break;
            case T::blocked:
                lf_handleBlocked(m.id);
                break;
            case T::creationFailed:
                lf_handleCreationFailed(m.id);
                break;
        }
    }
    SimMessageQueue.messages.clear();
    // Run after the messages, so an aircraft created in this pass gets its first count at once.
    if (!PendingActivation.empty()) lf_activateCreated();
}

void gf_removeAircraftFromSim(LiveAircraft& ac) {
    // The stand is freed only when a removal really begins; a repeated request ends here and
    // leaves the stand to whoever has it now.
    if (!lf_startRemoval(ac)) return;
    gf_setStandLiveOccupied(ac.standId, false);
    lf_queueRemovalOf(ac);
}

void gf_withdrawLiveAc(LiveAircraft& ac) {
    // A buffered aircraft is left as it is: gf_withdrawCreation acts only while one is being
    // added.
    if (ac.simState == SimState::active)
        gf_removeAircraftFromSim(ac);
    else
        gf_withdrawCreation(ac, liveAddQueue);
}

void gf_withdrawCreation(AiAircraft& ac, std::deque<AddRequest>& queue) {
    if (ac.simState != SimState::adding2sim || ac.removeWhenCreated) return;
    // Works like the creation case of lf_startRemoval, but searches only the queue it is given.
    if (gf_eraseAddRequest(queue, ac.identity.callsign))
        ac.cancelled = true;
    else
        ac.removeWhenCreated = true;
}

void gf_removeStaticFromSim(AiAircraft& ac) {
    if (lf_startRemoval(ac)) lf_queueRemovalOf(ac);
}

bool gf_eraseAddRequest(std::deque<AddRequest>& queue, const std::string& callsign) {
    // An empty callsign would match every request that has none.
    if (callsign.empty()) return false;
    const std::size_t before = queue.size();
    // All requests with this callsign go, and the changed size tells whether there was one.
    std::erase_if(queue, [&callsign](const AddRequest& request) { return request.callsign == callsign; });
    return queue.size() != before;
}

void gf_queueObjectRemoval(std::uint32_t objectId) {
    // An object id is queued once, however many callers ask for its removal.
    if (std::find(RemovalQueue.begin(), RemovalQueue.end(), objectId) == RemovalQueue.end())
        RemovalQueue.push_back(objectId);
}
