// The stand-in's world: its clock, the user aircraft, the AI objects, the connected clients
// (sessions, each with its definitions, subscriptions, mapped events, running requests and the
// messages waiting for it) and the scripted events. Stepped one frame (1/30 s) at a time.
#pragma once

#include "platform/simconnect/data_block.h"
#include "platform/simconnect/recv.h"
#include "tools/simhost/scenario.h"
#include "tools/simhost/sim_object.h"
#include "tools/simhost/sim_variables.h"
#include "tools/simhost/trace.h"

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace simhost {

inline constexpr int framesPerSecond = 30;
inline constexpr std::uint32_t simhostUserObjectId = 1;

struct RunningRequest {
    std::uint32_t requestId = 0;
    std::uint32_t defineId = 0;
    std::uint32_t objectId = 0;  // 0: the user aircraft
    simconnect::Period period = simconnect::Period::Never;
};

struct Session {
    std::uint32_t id = 0;
    std::string applicationName;
    bool ended = false;  // the simulator quit; the messages left are the last
    std::map<std::uint32_t, std::vector<simconnect::DataField>> definitions;
    std::map<std::string, std::uint32_t> systemEvents;  // upper-case name -> client event id
    std::map<std::uint32_t, std::string> clientEvents;  // client event id -> simulator event
    std::map<std::uint32_t, std::vector<std::uint32_t>> groups;
    std::map<std::uint32_t, std::uint32_t> groupPriorities;
    std::map<std::uint32_t, RunningRequest> runningRequests;  // by request id
    std::vector<simconnect::Recv> outbox;
};

struct SimWorld {
    Scenario scenario;
    Trace trace;
    Summary summary;
    std::uint64_t hostFrames = 0;     // every step
    std::uint64_t runningFrames = 0;  // steps while the simulation ran
    bool running = true;
    bool quit = false;
    std::size_t nextScript = 0;
    std::optional<UserPoint> jumpedTo;           // a jump parks the user aircraft here
    std::map<std::uint32_t, SimObject> objects;  // the user aircraft included
    std::uint32_t nextObjectId = simhostUserObjectId + 1;
    std::map<std::uint32_t, Session> sessions;
    std::uint32_t nextSessionId = 1;
    std::uint64_t setDataThisSecond = 0;
};

void gf_initWorld(SimWorld& world, Scenario scenario, std::ostream* trace);

double gf_hostSeconds(const SimWorld& world);
bool gf_simStarted(const SimWorld& world);  // Open is accepted
VariableContext gf_variableContext(const SimWorld& world);

// A new client; nullopt while the simulator has not started or after it quit. Its first
// message is OPEN (or the version-mismatch exception), the first its dispatch will see.
std::optional<std::uint32_t> gf_openSession(SimWorld& world, std::string_view applicationName);
// The client went away: its AI objects are removed.
void gf_closeSession(SimWorld& world, std::uint32_t sessionId);
// The messages waiting for the client; `ended` says the simulator quit and none will follow.
std::vector<simconnect::Recv> gf_takeMessages(SimWorld& world, std::uint32_t sessionId, bool& ended);

// One frame of the stand-in's time: scripted events, the user aircraft, frames and running
// requests while the simulation runs, the poses once a second.
void gf_stepFrame(SimWorld& world);
// The summary line into the trace, and the trace flushed.
void gf_finishWorld(SimWorld& world);

// Messages for the callers of the handlers in sim_calls.cpp and the scripted events.
void gf_queueException(SimWorld& world, Session& session, simconnect::Exception code, std::uint32_t sendId,
                       std::uint32_t index);
// To every client subscribed to the system event (upper-case name); `message` gets its id.
void gf_queueSystemEvent(SimWorld& world, const std::string& upperName, simconnect::Recv message);
// The data reply of one request for one object; `outOf` 0 for a reply to a single object.
void gf_queueObjectData(SimWorld& world, Session& session, const RunningRequest& request, const SimObject& object,
                        simconnect::RecvId id, std::uint32_t entry, std::uint32_t outOf);
void gf_traceObjectPose(SimWorld& world, const SimObject& object);

SimObject* gf_findObject(SimWorld& world, std::uint32_t objectId);  // 0: the user aircraft

}  // namespace simhost

namespace simhost {

// Great-circle distance on the mean Earth sphere.
double gf_distanceMeters(double lat1, double lon1, double lat2, double lon2);

}  // namespace simhost
