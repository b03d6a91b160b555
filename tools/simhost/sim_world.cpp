// The world's clock, sessions, user aircraft and scripted events.
#include "tools/simhost/sim_world.h"

#include <cmath>
#include <numbers>

namespace simhost {

namespace {

using simconnect::Recv;
using simconnect::RecvId;

// Advances a simulated world frame by frame and puts messages for each client into its session's
// outbox, from which gf_takeMessages collects them. gf_initWorld must come first, since it creates
// the user aircraft that the other steps expect; gf_stepFrame then runs due script events, moves
// the aircraft and answers running requests, and gf_finishWorld writes the summary. Two frame
// counters drive everything: the host clock counts each step and times the script and the trace,
// while the running clock stands still during a pause and drives the path and Zulu time.
constexpr double earthRadiusMeters = 6371008.8;

Recv lf_openMessage(SimVersion version) {
    Recv open;
    open.id = RecvId::Open;
    switch (version) {
        case SimVersion::V5:
            open.applicationName = "Lockheed Martin\u00ae Prepar3D\u00ae v5";
            open.applicationVersion = {5, 4, 9, 28482};
            break;
        case SimVersion::V6:
            open.applicationName = "Lockheed Martin\u00ae Prepar3D\u00ae v6";
            open.applicationVersion = {6, 1, 11, 31613};
            break;
        case SimVersion::Wrong:
            open.applicationName = "Lockheed Martin\u00ae Prepar3D\u00ae v4";
            open.applicationVersion = {4, 5, 14, 34698};
            break;
        case SimVersion::Msfs:
            open.applicationName = "KittyHawk";
            open.applicationVersion = {11, 0, 282174, 999};
            break;
        // No Open message is sent for this version: gf_openSession queues an exception in its
        // place.
        case SimVersion::Mismatch:
            break;
    }
    open.simConnectVersion = {open.applicationVersion.major, open.applicationVersion.minor, 0, 0};
    return open;
}

// Counts running frames only, so the user aircraft holds its place on the path through a pause.
double lf_runningSeconds(const SimWorld& world) { return static_cast<double>(world.runningFrames) / framesPerSecond; }

double lf_headingBetween(double from, double to, double fraction) {
    // The remainder lies between -180 and 180, which turns the aircraft the short way: from 350 to
    // 10 the difference is 20, not -340.
    const double delta = std::remainder(to - from, 360.0);
    // fmod keeps the sign of its input, so a turn through north to the left can come out negative:
    // 10 to 350 at three quarters gives -5, which is returned as 355.
    double heading = std::fmod(from + delta * fraction, 360.0);
    return heading < 0.0 ? heading + 360.0 : heading;
}

// Places the user aircraft where its path (or its last jump) says at this running time.
void lf_updateUser(SimWorld& world) {
    // at() throws if the user aircraft is missing, so it has to be in the map before the first
    // call.
    SimObject& user = world.objects.at(simhostUserObjectId);
    const double ground = world.scenario.groundAltitudeFt;
    const std::vector<UserPoint>& path = world.scenario.path;
    const double t = lf_runningSeconds(world);
    // After a jump both ends are the target point, which leaves the fraction and the time
    // difference at 0: the aircraft stands still there and its speeds are zero. The same holds
    // until the path's first point is due.
    UserPoint a = world.jumpedTo ? *world.jumpedTo : path.front();
    UserPoint b = a;
    double fraction = 0.0;
    if (!world.jumpedTo && path.size() > 1 && t > path.front().t) {
        // Finds the last point already reached, which relies on points sorted by time. With points
        // at 0, 60 and 120 s and a time of 75 s, the aircraft is between the second and third, at
        // fraction 15 / 60 = 0.25.
        std::size_t i = 0;
        while (i + 1 < path.size() && path[i + 1].t <= t) ++i;
        a = path[i];
        // Past the last point both ends are the same, so the aircraft stops there, and the test
        // below avoids dividing by zero.
        b = i + 1 < path.size() ? path[i + 1] : path[i];
        if (b.t > a.t) fraction = (t - a.t) / (b.t - a.t);
    }
    // A point without an altitude lies on the ground.
    const double altA = a.altitudeFt.value_or(ground);
    const double altB = b.altitudeFt.value_or(ground);
    user.latitude = a.latitude + (b.latitude - a.latitude) * fraction;
    user.longitude = a.longitude + (b.longitude - a.longitude) * fraction;
    user.altitudeFt = altA + (altB - altA) * fraction;
    user.headingDeg = lf_headingBetween(a.headingDeg, b.headingDeg, fraction);
    // Speeds are averages over the whole segment and do not vary within it. 1852 m in 60 s is 1
    // nautical mile in 1/60 hour, or 60 knots.
    const double dt = b.t - a.t;
    user.groundSpeedKt =
        dt > 0.0 ? gf_distanceMeters(a.latitude, a.longitude, b.latitude, b.longitude) / 1852.0 / (dt / 3600.0) : 0.0;
    user.verticalSpeedFps = dt > 0.0 ? (altB - altA) / dt : 0.0;
    user.airspeedKt = user.groundSpeedKt;
    // The flag of the segment's start point holds for the whole segment; without one, less than 10
    // ft above ground counts as on the ground.
    user.userOnGround = a.onGround.value_or(user.altitudeFt - ground < 10.0);
}

void lf_traceScript(SimWorld& world, const char* kind) {
    gf_traceWrite(world.trace, gf_hostSeconds(world), {{"type", "script"}, {"kind", kind}});
}

void lf_simEvent(SimWorld& world, bool running) {
    Recv event;
    event.id = RecvId::Event;
    event.data = running ? 1 : 0;
    gf_queueSystemEvent(world, "SIM", event);
}

void lf_runScript(SimWorld& world, const ScriptEvent& script) {
    switch (script.kind) {
        case ScriptKind::Pause:
            lf_traceScript(world, "pause");
            // A repeated pause is traced but sends no second SIM event, so clients see changes of
            // state and not script lines. Unpause works the same way.
            if (world.running) {
                world.running = false;
                lf_simEvent(world, false);
            }
            break;
        case ScriptKind::Unpause:
            lf_traceScript(world, "unpause");
            if (!world.running) {
                world.running = true;
                lf_simEvent(world, true);
            }
            break;
        case ScriptKind::FlightLoaded: {
            lf_traceScript(world, "flightLoaded");
            Recv event;
            // The message kind changes with the flag: a client gets either the file name form or a
            // plain event without a name.
            event.id = script.asFileName ? RecvId::EventFilename : RecvId::Event;
            if (script.asFileName) event.fileName = script.fileName;
            gf_queueSystemEvent(world, "FLIGHTLOADED", event);
            break;
        }
        case ScriptKind::Jump: {
            lf_traceScript(world, "jump");
            world.jumpedTo = script.target;
            // Needed here because gf_stepFrame moves the aircraft only while the simulator runs; a
            // jump during a pause would otherwise not show until it resumes.
            lf_updateUser(world);
            if (script.positionChanged) {
                Recv event;
                event.id = RecvId::Event;
                gf_queueSystemEvent(world, "POSITIONCHANGED", event);
            }
            break;
        }
        case ScriptKind::Quit:
            lf_traceScript(world, "quit");
            // The sessions stay in the map so that their clients can still collect the Quit
            // message. Being marked as ended, they get no further system events or running data.
            for (auto& [id, session] : world.sessions) {
                Recv quit;
                quit.id = RecvId::Quit;
                session.outbox.push_back(quit);
                session.ended = true;
            }
            world.quit = true;
            world.running = false;
            break;
    }
}

void lf_answerRunning(SimWorld& world, bool secondPassed) {
    for (auto& [sessionId, session] : world.sessions) {
        if (session.ended) continue;
        // The iterator advances inside the body, because erasing a request already yields the next
        // one.
        for (auto it = session.runningRequests.begin(); it != session.runningRequests.end();) {
            const RunningRequest& request = it->second;
            SimObject* object = gf_findObject(world, request.objectId);
            if (object == nullptr) {  // the object is gone, and its request with it
                it = session.runningRequests.erase(it);
                continue;
            }
            // Any period other than Second is answered on each running frame.
            const bool due = request.period == simconnect::Period::Second ? secondPassed : true;
            if (due) gf_queueObjectData(world, session, request, *object, RecvId::SimObjectData, 0, 0);
            ++it;
        }
    }
}

}  // namespace

// Haversine distance on a sphere, with angles in degrees: one degree of latitude is about 111195
// m.
double gf_distanceMeters(double lat1, double lon1, double lat2, double lon2) {
    constexpr double rad = std::numbers::pi / 180.0;
    const double dLat = (lat2 - lat1) * rad;
    const double dLon = (lon2 - lon1) * rad;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can push the root slightly above 1, for which asin would return NaN.
    return 2.0 * earthRadiusMeters * std::asin(std::min(1.0, std::sqrt(h)));
}

void gf_initWorld(SimWorld& world, Scenario scenario, std::ostream* trace) {
    // Drops sessions, objects and counters of an earlier run, so a world can be set up again.
    world = SimWorld{};
    world.scenario = std::move(scenario);
    // lf_updateUser reads path.front(), which is undefined for an empty vector; the path of a
    // default Scenario takes its place.
    if (world.scenario.path.empty()) world.scenario.path = Scenario{}.path;
    world.trace.out = trace;
    world.running = world.scenario.running;
    world.nextObjectId = world.scenario.firstAiObjectId;
    SimObject user;
    user.id = simhostUserObjectId;
    user.isUser = true;
    user.title = world.scenario.title;
    user.atcModel = world.scenario.atcModel;
    user.atcId = world.scenario.atcId;
    user.lights = world.scenario.lightStates;
    user.staticCgFt = world.scenario.staticCgFt;
    user.staticPitchRad = world.scenario.staticPitchRad;
    world.objects.emplace(simhostUserObjectId, user);
    // Has to follow the emplace above, as it looks the user aircraft up in the map. It gives the
    // aircraft a pose before the first frame.
    lf_updateUser(world);
}

double gf_hostSeconds(const SimWorld& world) { return static_cast<double>(world.hostFrames) / framesPerSecond; }

// Measured on the host clock, so the start time is reached even if the scenario begins paused.
// After a quit this stays false, and no new session can open.
bool gf_simStarted(const SimWorld& world) { return !world.quit && gf_hostSeconds(world) >= world.scenario.startsAt; }

VariableContext gf_variableContext(const SimWorld& world) {
    // Integer division moves Zulu time in whole seconds: at 30 frames per second, 59 running
    // frames would add 1 second.
    return {world.scenario.groundAltitudeFt,
            world.scenario.zuluStartUnix + static_cast<std::int64_t>(world.runningFrames / framesPerSecond)};
}

std::optional<std::uint32_t> gf_openSession(SimWorld& world, std::string_view applicationName) {
    if (!gf_simStarted(world)) {
        gf_traceWrite(world.trace, gf_hostSeconds(world),
                      {{"type", "openRefused"}, {"name", std::string(applicationName)}});
        return std::nullopt;
    }
    Session session;
    session.id = world.nextSessionId++;
    session.applicationName = applicationName;
    gf_traceWrite(world.trace, gf_hostSeconds(world),
                  {{"type", "open"}, {"session", session.id}, {"name", session.applicationName}});
    const std::uint32_t id = session.id;
    // The session is moved into the map, so messages must go to the stored one; the id was copied
    // beforehand because it is needed again below.
    auto& stored = world.sessions.emplace(id, std::move(session)).first->second;
    // The client still gets a session id here and learns of the mismatch from its first message.
    if (world.scenario.version == SimVersion::Mismatch) {
        gf_queueException(world, stored, simconnect::Exception::VersionMismatch, 0, 1);
    } else {
        stored.outbox.push_back(lf_openMessage(world.scenario.version));
    }
    return id;
}

void gf_closeSession(SimWorld& world, std::uint32_t sessionId) {
    // An unknown id or a second close does nothing. As the session is erased first, the closing
    // client gets no OBJECTREMOVED for its own objects, while other subscribers do.
    if (world.sessions.erase(sessionId) == 0) return;
    gf_traceWrite(world.trace, gf_hostSeconds(world), {{"type", "close"}, {"session", sessionId}});
    // The client's AI objects leave with it.
    for (auto it = world.objects.begin(); it != world.objects.end();) {
        if (it->second.isUser || it->second.ownerSession != sessionId) {
            ++it;
            continue;
        }
        // Copied before the erase, which destroys the entry it comes from.
        const std::uint32_t objectId = it->first;
        it = world.objects.erase(it);
        ++world.summary.removed;
        gf_traceWrite(world.trace, gf_hostSeconds(world),
                      {{"type", "removed"}, {"object", objectId}, {"reason", "client closed"}});
        Recv removed;
        removed.id = RecvId::EventObjectAddRemove;
        removed.data = objectId;
        removed.objectType = simconnect::ObjectType::Aircraft;
        gf_queueSystemEvent(world, "OBJECTREMOVED", removed);
    }
}

std::vector<Recv> gf_takeMessages(SimWorld& world, std::uint32_t sessionId, bool& ended) {
    const auto it = world.sessions.find(sessionId);
    if (it == world.sessions.end()) {
        ended = true;
        return {};
    }
    // The flag and the last messages arrive together: after a quit the same call returns ended as
    // true along with the Quit message, so a caller should handle the messages first.
    ended = it->second.ended;
    std::vector<Recv> messages;
    // Swapping empties the outbox, so each message is handed out once.
    messages.swap(it->second.outbox);
    return messages;
}

void gf_stepFrame(SimWorld& world) {
    ++world.hostFrames;
    const double now = gf_hostSeconds(world);
    // Events run in list order, and one that is not yet due holds back those after it, so the list
    // must be sorted by time. Several can run in one frame, and a pause takes effect in that same
    // frame.
    while (world.nextScript < world.scenario.events.size() && world.scenario.events[world.nextScript].at <= now) {
        lf_runScript(world, world.scenario.events[world.nextScript++]);
    }
    if (gf_simStarted(world) && world.running) {
        ++world.runningFrames;
        ++world.summary.frames;
        lf_updateUser(world);
        Recv frame;
        frame.id = RecvId::EventFrame;
        frame.frameRate = static_cast<float>(framesPerSecond);
        frame.simSpeed = 1.0f;
        gf_queueSystemEvent(world, "FRAME", frame);
        // Comes after the move, so requests read this frame's pose. The second is counted in
        // running frames, unlike the trace below, which goes on during a pause.
        lf_answerRunning(world, world.runningFrames % framesPerSecond == 0);
    }
    if (world.hostFrames % framesPerSecond == 0) {
        for (const auto& [id, object] : world.objects) gf_traceObjectPose(world, object);
        if (world.setDataThisSecond > 0) {
            gf_traceWrite(world.trace, now, {{"type", "setData"}, {"count", world.setDataThisSecond}});
            world.setDataThisSecond = 0;
        }
        gf_traceFlush(world.trace);
    }
}

void gf_finishWorld(SimWorld& world) {
    gf_traceWrite(world.trace, gf_hostSeconds(world), gf_summaryJson(world.summary));
    gf_traceFlush(world.trace);
}

void gf_queueException(SimWorld& world, Session& session, simconnect::Exception code, std::uint32_t sendId,
                       std::uint32_t index) {
    Recv message;
    message.id = RecvId::Exception;
    message.exception = code;
    message.sendId = sendId;
    message.index = index;
    session.outbox.push_back(message);
    gf_traceWrite(world.trace, gf_hostSeconds(world),
                  {{"type", "exception"},
                   {"session", session.id},
                   {"code", static_cast<std::uint32_t>(code)},
                   {"sendId", sendId},
                   {"index", index}});
}

void gf_queueSystemEvent(SimWorld& world, const std::string& upperName, Recv message) {
    // FRAME would add a trace line for each running frame, so it is left out.
    if (upperName != "FRAME") {
        gf_traceWrite(world.trace, gf_hostSeconds(world),
                      {{"type", "systemEvent"},
                       {"name", upperName},
                       {"data", message.data},
                       {"recv", static_cast<std::uint32_t>(message.id)}});
    }
    for (auto& [id, session] : world.sessions) {
        if (session.ended) continue;
        // The lookup is exact, so the name must be passed in upper case.
        const auto subscribed = session.systemEvents.find(upperName);
        if (subscribed == session.systemEvents.end()) continue;
        // Each subscriber gets its own copy, because the event id is the one stored in that
        // session.
        Recv copy = message;
        copy.eventId = subscribed->second;
        session.outbox.push_back(std::move(copy));
    }
}

void gf_queueObjectData(SimWorld& world, Session& session, const RunningRequest& request, const SimObject& object,
                        RecvId id, std::uint32_t entry, std::uint32_t outOf) {
    const auto definition = session.definitions.find(request.defineId);
    // A request whose definition does not exist gets no reply and no exception here.
    if (definition == session.definitions.end()) return;
    const VariableContext context = gf_variableContext(world);
    std::vector<simconnect::DataValue> values;
    values.reserve(definition->second.size());
    // Values are collected in the order of the fields, since gf_packData is given the two lists
    // side by side.
    for (const simconnect::DataField& field : definition->second)
        values.push_back(gf_readVariable(object, context, field));
    Recv reply;
    reply.id = id;
    reply.requestId = request.requestId;
    reply.objectId = object.id;
    reply.defineId = request.defineId;
    reply.entryNumber = entry;
    reply.outOf = outOf;
    reply.defineCount = static_cast<std::uint32_t>(definition->second.size());
    reply.block = simconnect::gf_packData(definition->second, values);
    session.outbox.push_back(std::move(reply));
}

void gf_traceObjectPose(SimWorld& world, const SimObject& o) {
    gf_traceWrite(world.trace, gf_hostSeconds(world),
                  {{"type", "pose"},
                   {"object", o.id},
                   {"user", o.isUser},
                   {"atcId", o.atcId},
                   {"lat", o.latitude},
                   {"lon", o.longitude},
                   {"altFt", o.altitudeFt},
                   {"headingDeg", o.headingDeg},
                   {"pitchDeg", o.pitchDeg},
                   {"bankDeg", o.bankDeg},
                   {"onGround", gf_onGround(o, world.scenario.groundAltitudeFt)},
                   {"lights", o.lights},
                   {"gearDown", o.gearDown},
                   {"flapsPct", o.flapsPercent},
                   {"spoilersPct", o.spoilersPercent},
                   {"throttlePct", o.throttlePercent},
                   {"engines", o.enginesRunning},
                   {"released", o.released},
                   {"frozen", {o.freezeLatLon, o.freezeAltitude, o.freezeAttitude}}});
}

SimObject* gf_findObject(SimWorld& world, std::uint32_t objectId) {
    // Id 0 stands for the user aircraft. The pointer refers into the map, so it must not be kept
    // once gf_closeSession may have erased the object.
    const auto it = world.objects.find(objectId == 0 ? simhostUserObjectId : objectId);
    return it == world.objects.end() ? nullptr : &it->second;
}

}  // namespace simhost
