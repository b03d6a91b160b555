// The traffic tick, the engine's reservation and reset, and the removals asked from outside.
#include "traffic/traffic_tick.h"

#include "aircraftdata/livery_matching.h"
#include "airportparking/park_file_hooks.h"
#include "airportparking/stand_table.h"
#include "foundation/geo.h"
#include "foundation/log.h"
#include "foundation/settings_catalogue.h"
#include "foundation/tick_counter.h"
#include "foundation/traffic_clock.h"
#include "foundation/user_aircraft_state.h"
#include "platform/simconnect/simconnect_types.h"
#include "realtraffic/qnh_reader.h"
#include "realtraffic/tcp_server.h"
#include "realtraffic/traffic_reader.h"
#include "simlink/command_queues.h"
#include "simlink/link_state.h"
#include "simlink/sim_ids.h"
#include "simlink/user_aircraft.h"
#include "traffic/live_update.h"
#include "traffic/park_airports.h"
#include "traffic/parked_live.h"
#include "traffic/sim_messages.h"
#include "traffic/stands.h"
#include "traffic/static_adjustment.h"
#include "traffic/static_aircraft.h"
#include "traffic/static_parking_plan.h"
#include "traffic/traffic_intake.h"
#include "traffic/traffic_lists.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// Runs the traffic engine tick by tick and sets up, empties and thins out the lists it works on. A
// tick first handles the simulator's messages and moves the live aircraft, then hands over their
// positions, and only then paces removals and creations, takes new records and polls. A new live
// aircraft passes from AddingStack into liveAddQueue as a finished request and goes to the
// simulator when a creation tick comes. Queues shared with other threads are touched under their
// mutexes.
constexpr std::size_t recordsPerTick = 2;
constexpr std::int32_t removalPeriod = 10;
// Must stay a multiple of removalPeriod, because the pacing returns early on other ticks: a period
// of 25 would fire only every 50 ticks.
constexpr std::int32_t creationPeriod = 50;
constexpr std::int32_t pollPeriod = 100;
constexpr std::int32_t fastPollPeriod = 20;
constexpr double radiansToDegreesFactor = 57.29577951308232;
constexpr double metersPerNm = 1852.0;
constexpr double awaitedObjectMarginMeters = 2.0 * metersPerNm;

LatLon lf_user() { return {userState.latitude, userState.longitude}; }

// The newest tick's positions only: what the link has not sent by now is stale.
void lf_handOverPositions() {
    // The tick never waits for the link: if the mutex is taken, the swap is left out and the
    // clearing below discards this tick's positions. The next tick supplies fresh ones.
    std::unique_lock lock(simCommandMutex, std::try_to_lock);
    if (lock.owns_lock()) gf_swapPositionSides(simCommandQueues);
    simCommandQueues.trafficSide->clear();
}

void lf_paceRemovalsAndCreations() {
    const std::int32_t n = gf_trafficTickNow();
    if (n % removalPeriod != 0) return;
    if (!RemovalQueue.empty()) {
        gf_queueRemoval(RemovalQueue.front());
        RemovalQueue.pop_front();
    }
    if (n % creationPeriod != 0) return;
    if (!liveAddQueue.empty()) {
        gf_queueAiCreation(liveAddQueue.front());
        liveAddQueue.pop_front();
        // Static creations wait as long as live ones are queued, and no further candidate is
        // prepared on such a tick either.
        return;
    }
    if (!staticAddQueue.empty()) {
        gf_queueAiCreation(staticAddQueue.front());
        staticAddQueue.pop_front();
    }
    // Runs even when a static request was sent just above, so that the next one can be prepared in
    // the meantime.
    if (gf_hasParkCandidates()) gf_prepareNextStatic();
}

void lf_takeRecords() {
    std::lock_guard lock(trafficRecordMutex);
    // Two records per 10 ms tick make at most 200 a second; the rest wait in the queue.
    for (std::size_t taken = 0; taken < recordsPerTick && !incomingRecordQueue.empty(); ++taken) {
        gf_takeTrafficRecord(incomingRecordQueue.front());
        // Popped only after the call, which works on a reference to the queue's front element.
        incomingRecordQueue.pop_front();
    }
}

void lf_buildAddRequest() {
    if (AddingStack.empty()) return;
    // The newest entry comes first. It is popped before the look-up, so a hexid whose aircraft has
    // gone by now is simply used up.
    const std::uint32_t hexid = AddingStack.back();
    AddingStack.pop_back();
    const LiveAircraft* ac = gf_findLiveAc(hexid);
    if (ac == nullptr) return;
    if (ac->identity.callsign.empty()) {
        gf_logError(fmt::format("{} {} objectid = 0?", "lf_handleAddingStack", flightIdentityText(ac->identity)));
        return;
    }
    AddRequest request;
    InitialPosition& at = request.initialPosition;
    at.latitude = ac->position.latitude;
    at.longitude = ac->position.longitude;
    at.altitude = ac->position.altitude;
    // The aircraft's angles are in radians, the request's in degrees: a heading of 1.5708 becomes
    // 90.
    at.pitch = ac->position.pitch * radiansToDegreesFactor;
    at.bank = ac->position.bank * radiansToDegreesFactor;
    at.heading = ac->position.heading * radiansToDegreesFactor;
    // The oldest buffered point decides, as new points are read from the back of the stream. An
    // empty stream counts as not on the ground.
    at.onGround = !ac->stream.empty() && !ac->stream.front().airborne ? 1 : 0;
    at.airspeed = 0;
    request.callsign = ac->identity.callsign;
    request.liveryTitle = ac->liveryTitle;
    request.id = hexid;
    liveAddQueue.push_back(std::move(request));
}

// The scan is what binds a newly created object to its aircraft, so it must reach every object
// still awaited: after the range shrank (the automatic range does), one created farther out would
// stay in the simulator, owned by nobody.
std::uint32_t lf_scanRadiusMeters() {
    double radius = rangeMeters.load();
    // Without a known user position no distance can be measured, so the plain range has to do.
    if (gf_userPositionKnown(userState)) {
        const LatLon user = lf_user();
        const auto reach = [&](const LatLon& at) {
            // The radius only ever grows: with a range of 20 NM and an awaited aircraft at 30 NM
            // it becomes 32 NM, or 59264 m.
            radius = std::max(radius, gf_distanceNm(user, at) * metersPerNm + awaitedObjectMarginMeters);
        };
        for (const LiveAircraft& ac : liveAircraftList)
            if (ac.simState == SimState::adding2sim) reach({ac.position.latitude, ac.position.longitude});
        for (const AiAircraft& ac : staticAircraftList)
            if (ac.simState == SimState::adding2sim) reach({ac.standPlace.lat, ac.standPlace.lon});
    }
    // SimConnect's largest radius limits the result, however far out an awaited object is.
    return static_cast<std::uint32_t>(std::min(radius, simconnect::maxTypeRadiusMeters));
}

void lf_pollSimulator() {
    const std::int32_t n = gf_trafficTickNow();
    // With the flag set, the scan runs on every 20th tick, which includes the regular 100th ones.
    const bool poll = n % pollPeriod == 0 || (fastPollFlag && n % fastPollPeriod == 0);
    if (poll && !simLinkFailed.load()) {
        const std::uint32_t radius = lf_scanRadiusMeters();
        if (!gf_simRequest([radius](const simconnect::Handle& handle) {
                return simconnect::RequestDataOnSimObjectType(handle, sim_id::reqAircraftInRange,
                                                              sim_id::defAircraftInRange, radius,
                                                              simconnect::ObjectType::Aircraft);
            })) {
            gf_logError("SimConnect request ac within range fails");
            gf_simRequestError();
        }
    }
    // The user's state keeps to the slow period and is sent even when the link has failed or the
    // scan request did.
    if (n % pollPeriod == 0) {
        sendUserState(userState);
        gf_requestUserPosition(userState);
    }
}

}  // namespace

void gf_runTrafficTick() {
    gf_handleSimMessages();
    bool anyGoes = false;
    // The update must stay the left operand: the other way round, the first true result would
    // short-circuit and leave the remaining aircraft without their step.
    for (LiveAircraft& ac : liveAircraftList) anyGoes = gf_updateLiveAc(ac) || anyGoes;
    // Marked aircraft are dropped only after the loop, as erasing within it would invalidate its
    // iterators.
    if (anyGoes) gf_compactLiveAircraft();
    lf_handOverPositions();
    lf_paceRemovalsAndCreations();
    lf_takeRecords();
    lf_buildAddRequest();
    lf_pollSimulator();
    // The counter advances last, so the pacing and the polling of one tick see the same number.
    gf_advanceTrafficTick();
}

void gf_reserveTrafficCapacity() {
    static std::once_flag once;
    // Should the reservation throw, the flag stays unset and the next call tries again.
    std::call_once(once, [] {
        liveAircraftList.reserve(512);
        staticAircraftList.reserve(256);
        {
            std::lock_guard lock(SimMessageQueue.mutex);
            SimMessageQueue.messages.reserve(256);
        }
        PendingActivation.reserve(128);
        AddingStack.reserve(64);
        ghostList.reserve(64);
        liveParkedList.reserve(64);
        parkCandidates.reserve(512);
        {
            std::lock_guard lock(standTable.mutex);
            standTable.stands.reserve(512);
        }
        gf_installTrafficHooks();
    });
}

void gf_installTrafficHooks() {
    gf_setSimMessagePoster(gf_postSimMessage);
    realTrafficServer.withdrawLiveTraffic = gf_withdrawLiveTraffic;
    gf_setUserStandNameSource([](const LatLon& position) { return gf_userStandName(position); });
    // Starts from the hooks already installed, so that those not replaced here are kept.
    ParkFileHooks hooks = gf_parkFileHooks();
    hooks.parkAirportIcao = [] { return parkAirport.icao; };
    hooks.setParkAirportElevation = [](std::int32_t feet) {
        // The new elevation is published together with the airport's unchanged place, and is
        // ignored while there is no park airport.
        if (gf_hasParkAirport())
            gf_publishParkAirportPlace(ParkAirportPlace{{parkAirport.lat, parkAirport.lon}, static_cast<double>(feet)});
    };
    hooks.setReaderParkElevation = [](std::int32_t feet) { trafficReader.setParkElevation(feet); };
    gf_setParkFileHooks(std::move(hooks));
}

void gf_resetTraffic() {
    gf_resetParkAirports();
    gf_resetStaticParkingPlan();
    {
        // The mutexes are taken one at a time in short blocks, never nested, so this reset sets up
        // no lock order of its own between them.
        std::lock_guard lock(SimMessageQueue.mutex);
        SimMessageQueue.messages.clear();
    }
    PendingActivation.clear();
    ghostList.clear();
    gf_clearLiveryCache();
    AddingStack.clear();
    RemovalQueue = {};
    liveAddQueue = {};
    staticAddQueue = {};
    gf_resetStaticAdjustment();
    gf_resetUserCollisionState();
    staticAircraftList.clear();
    {
        std::lock_guard lock(trafficRecordMutex);
        incomingRecordQueue = {};
    }
    fastPollFlag = false;
    liveAircraftList.clear();
    liveParkedList.clear();
    gf_resetStands();
    currentQnh.store(standardQnh);
    currentWeekSlot.store(0);
    gf_clearNoMatchTexts();
    twinCheckQueue.clear();
    liveIdentities.clear();
    gf_resetTrafficTick();
}

bool gf_removeFarthestLiveAc(double d) {
    const LatLon user = lf_user();
    LiveAircraft* chosen = nullptr;
    double best = d;
    for (LiveAircraft& ac : liveAircraftList) {
        if (ac.simState != SimState::active) continue;
        const double distance = gf_distanceNm(user, {ac.position.latitude, ac.position.longitude});
        // A negative distance means no lower limit, and the farthest active aircraft is chosen.
        // Otherwise each new choice must beat the best so far by more than 0.1 NM: with 20, an
        // aircraft at 20.05 is passed over and one at 20.2 is taken.
        const bool farther = d < 0.0 ? (chosen == nullptr || distance > best) : distance > best + 0.1;
        if (farther) {
            chosen = &ac;
            best = distance;
        }
    }
    if (chosen == nullptr) return true;
    gf_removeAircraftFromSim(*chosen);
    return false;
}

void gf_withdrawLiveTraffic() {
    for (LiveAircraft& ac : liveAircraftList) gf_withdrawLiveAc(ac);
    // Only cancelled aircraft are dropped at once; the others stay in the list after their
    // withdrawal.
    std::erase_if(liveAircraftList, [](const LiveAircraft& ac) { return ac.cancelled; });
}
