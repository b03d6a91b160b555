// The handlers of the client calls. Exception index: the 1-based position of the offending
// parameter after the handle (e.g. 2 for the variable name of AddToDataDefinition).
#include "tools/simhost/sim_calls.h"

#include "tools/simhost/sim_events.h"
#include "tools/simhost/sim_variables.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

namespace simhost {

namespace {

using simconnect::Call;
using simconnect::CallKind;
using simconnect::Exception;
using simconnect::Recv;
using simconnect::RecvId;

// Carries out one client call on the world: the dispatcher at the end finds the session, traces
// the call and passes it to the handler for its kind. Handlers return nothing to the sender;
// answers and failures are queued as messages for the client to fetch later. Calls build on
// earlier ones: a data definition must exist before it is requested or set, and a client event
// must be mapped before it is transmitted. Definitions, mappings and running requests belong to a
// session, while the objects belong to the world and are seen by all sessions.
bool lf_sameText(std::string_view a, std::string_view b) { return gf_upperAscii(a) == gf_upperAscii(b); }

// Takes the details by value because it adds the common keys to them. They must be a JSON object,
// which is why lf_callDetails ends with an empty object rather than null.
void lf_traceCall(SimWorld& world, const Session& session, const Call& call, nlohmann::json details) {
    details["type"] = "call";
    details["session"] = session.id;
    details["packet"] = call.packetId;
    details["op"] = simconnect::gf_callKindName(call.kind);
    gf_traceWrite(world.trace, gf_hostSeconds(world), std::move(details));
}

// The exception carries the packet id of the failed call, which is how the client can tell which
// of its sends went wrong. Handlers must return after this, or the call would still take effect.
void lf_fail(SimWorld& world, Session& session, const Call& call, Exception code, std::uint32_t index) {
    gf_queueException(world, session, code, call.packetId, index);
}

// The AI object a call names: unknown ids and the user aircraft give their exception.
SimObject* lf_aiObject(SimWorld& world, Session& session, const Call& call) {
    // Id 0 is treated as unknown here without a lookup, while the data and event handlers pass it
    // on to gf_findObject.
    SimObject* object = call.objectId == 0 ? nullptr : gf_findObject(world, call.objectId);
    if (object == nullptr) {
        lf_fail(world, session, call, Exception::UnrecognizedId, 1);
    } else if (object->isUser) {
        lf_fail(world, session, call, Exception::OperationInvalidForObjectType, 1);
        // Clearing the pointer leaves callers one test: null means that the exception is already
        // queued and they just return.
        object = nullptr;
    }
    return object;
}

// Fields are appended in the order of the calls, and that order is the layout of the data block:
// lf_setData pairs the n-th value with the n-th field. A rejected field is not added, and if it
// was the first one the definition does not come into being, so later uses of the id fail as
// unrecognized.
void lf_addToDefinition(SimWorld& world, Session& session, const Call& call) {
    const simconnect::DataField field{call.name, call.unit, call.dataType};
    switch (gf_checkField(field)) {
        case FieldCheck::Ok:
            session.definitions[call.defineId].push_back(field);
            break;
        case FieldCheck::UnknownName:
            lf_fail(world, session, call, Exception::NameUnrecognized, 2);
            break;
        case FieldCheck::UnknownUnit:
            lf_fail(world, session, call, Exception::NameUnrecognized, 3);
            break;
        case FieldCheck::WrongType:
            lf_fail(world, session, call, Exception::InvalidDataType, 4);
            break;
    }
}

void lf_subscribe(SimWorld& world, Session& session, const Call& call) {
    if (!gf_isKnownSystemEvent(call.name)) {
        lf_fail(world, session, call, Exception::NameUnrecognized, 2);
        return;
    }
    // Names are stored in upper case because events are queued under upper-case names such as
    // OBJECTADDED. Subscribing to the same name again replaces the event id.
    const std::string name = gf_upperAscii(call.name);
    session.systemEvents[name] = call.eventId;
    // Without this answer the client would not learn from its subscription whether the simulation
    // is already running.
    if (name == "SIM") {  // the current state at once
        Recv event;
        event.id = RecvId::Event;
        event.eventId = call.eventId;
        event.data = world.running ? 1 : 0;
        session.outbox.push_back(event);
    }
}

void lf_requestData(SimWorld& world, Session& session, const Call& call) {
    // The definition is checked before the object, so a call with both unknown reports only the
    // definition, as parameter 2.
    if (!session.definitions.contains(call.defineId)) {
        lf_fail(world, session, call, Exception::UnrecognizedId, 2);
        return;
    }
    SimObject* object = gf_findObject(world, call.objectId);
    if (object == nullptr) {
        lf_fail(world, session, call, Exception::UnrecognizedId, 3);
        return;
    }
    const RunningRequest request{call.requestId, call.defineId, call.objectId, call.period};
    // Erasing first is what makes Never stop a running request and Once end a repeating one with
    // the same id. It comes after the checks, so a failed call leaves the old request running.
    session.runningRequests.erase(call.requestId);  // a request id asked again replaces the old
    switch (call.period) {
        case simconnect::Period::Never:
            break;
        case simconnect::Period::Once:
            // Answered within the call from the object's present state and not stored, so it does
            // not repeat.
            gf_queueObjectData(world, session, request, *object, RecvId::SimObjectData, 0, 0);
            break;
        default:
            // Repeating periods are only noted here; this call itself queues no data for them.
            session.runningRequests[call.requestId] = request;
            break;
    }
}

void lf_requestByType(SimWorld& world, Session& session, const Call& call) {
    if (!session.definitions.contains(call.defineId)) {
        lf_fail(world, session, call, Exception::UnrecognizedId, 2);
        return;
    }
    const simconnect::ObjectType type = call.objectType;
    const bool aircraft = type == simconnect::ObjectType::Aircraft || type == simconnect::ObjectType::All;
    if (!aircraft && type != simconnect::ObjectType::User) return;  // nothing of that kind flies here
    // A negative radius becomes 0 and a too large one is cut to the limit, with no exception in
    // either case.
    const double radius = std::clamp(call.radiusMeters, 0.0, simconnect::maxTypeRadiusMeters);
    const SimObject& user = world.objects.at(simhostUserObjectId);
    std::vector<const SimObject*> found;
    for (const auto& [id, object] : world.objects) {
        // The user aircraft matches whatever the radius or the type, so the list has at least one
        // entry. For the type User the distance test is skipped and nothing else matches.
        if (object.isUser ||
            (aircraft && gf_distanceMeters(user.latitude, user.longitude, object.latitude, object.longitude) <= radius))
            found.push_back(&object);
    }
    // One request answers for many objects, so its object id stays 0; the object is passed
    // separately with each message.
    const RunningRequest request{call.requestId, call.defineId, 0, simconnect::Period::Once};
    const auto outOf = static_cast<std::uint32_t>(found.size());
    // Entries are numbered from 1 so that the client can tell when the list is complete: three
    // objects go out as 1 of 3, 2 of 3 and 3 of 3. The pointers stay valid because the loop adds
    // and removes no objects.
    for (std::uint32_t i = 0; i < outOf; ++i)
        gf_queueObjectData(world, session, request, *found[i], RecvId::SimObjectDataByType, i + 1, outOf);
}

void lf_setData(SimWorld& world, Session& session, const Call& call) {
    const auto definition = session.definitions.find(call.defineId);
    if (definition == session.definitions.end()) {
        lf_fail(world, session, call, Exception::UnrecognizedId, 1);
        return;
    }
    // Uses the plain lookup instead of lf_aiObject, so the user aircraft can be written too.
    SimObject* object = gf_findObject(world, call.objectId);
    if (object == nullptr) {
        lf_fail(world, session, call, Exception::UnrecognizedId, 2);
        return;
    }
    // A count of 0 or 1 means one block; arrays of blocks are answered with the data size
    // exception, as is a block that does not unpack. Everything is unpacked before the first
    // write, so a bad block leaves the object unchanged.
    const auto values = call.count <= 1 ? simconnect::gf_unpackData(definition->second, call.block) : std::nullopt;
    if (!values) {
        lf_fail(world, session, call, Exception::InvalidDataSize, 6);
        return;
    }
    for (std::size_t i = 0; i < values->size(); ++i) gf_writeVariable(*object, definition->second[i], (*values)[i]);
    ++world.setDataThisSecond;  // only what took effect counts as a frame's move
}

void lf_transmit(SimWorld& world, Session& session, const Call& call) {
    const auto mapped = session.clientEvents.find(call.eventId);
    SimObject* object = gf_findObject(world, call.objectId);
    // The event is tested before the object, so when both are unknown only the exception for
    // parameter 2 goes out.
    if (mapped == session.clientEvents.end()) {
        lf_fail(world, session, call, Exception::UnrecognizedId, 2);
    } else if (object == nullptr) {
        lf_fail(world, session, call, Exception::UnrecognizedId, 1);
    } else {
        // Passes on the upper-case name stored when the event was mapped, not the client's own
        // event number.
        gf_applySimEvent(*object, mapped->second, call.value);
        gf_traceWrite(
            world.trace, gf_hostSeconds(world),
            {{"type", "clientEvent"}, {"object", object->id}, {"event", mapped->second}, {"data", call.value}});
    }
}

// The user aircraft is in the same map, hence the minus 1. It must be there: with an empty map the
// unsigned result would wrap to a huge number. The count covers the AI objects of all sessions.
std::size_t lf_aiCount(const SimWorld& world) { return world.objects.size() - 1; }

void lf_create(SimWorld& world, Session& session, const Call& call) {
    const Scenario& scenario = world.scenario;
    // An empty title is refused like a listed one, and listed titles match regardless of ASCII
    // case.
    const bool refused =
        call.name.empty() || std::any_of(scenario.refusedTitles.begin(), scenario.refusedTitles.end(),
                                         [&](const std::string& title) { return lf_sameText(title, call.name); });
    // A refused title wins over a full world, so it reports CreateObjectFailed even at the limit.
    // With a limit of 1000, the call that finds 999 AI objects succeeds and the next one fails.
    // Both failures count in the summary.
    if (refused || (scenario.objectLimit > 0 && lf_aiCount(world) >= scenario.objectLimit)) {
        ++world.summary.failedCreations;
        lf_fail(world, session, call, refused ? Exception::CreateObjectFailed : Exception::TooManyObjects, 1);
        return;
    }
    SimObject object;
    // The counter only goes up, so removing an object does not free its id for the next one.
    object.id = world.nextObjectId++;
    object.ownerSession = session.id;
    object.title = call.name;
    // The call carries the tail number in its unit field. A long one is shortened without an
    // exception: with a limit of 4, "N737TW" becomes "N737".
    object.atcId = scenario.tailNumberLimit > 0 ? call.unit.substr(0, scenario.tailNumberLimit) : call.unit;
    object.latitude = call.position.latitude;
    object.longitude = call.position.longitude;
    object.pitchDeg = call.position.pitch;
    object.bankDeg = call.position.bank;
    object.headingDeg = call.position.heading;
    object.airspeedKt = call.position.airspeed;
    object.staticCgFt = scenario.staticCgFt;
    object.staticPitchRad = scenario.staticPitchRad;
    // On the ground the requested altitude is ignored and the centre of gravity is placed at its
    // static height above the ground. With the scenario defaults that is 0 + 7.5 = 7.5 ft.
    object.altitudeFt =
        call.position.onGround != 0 ? scenario.groundAltitudeFt + scenario.staticCgFt : call.position.altitude;
    // The id is copied because the object is moved into the map on the next line.
    const std::uint32_t id = object.id;
    world.objects.emplace(id, std::move(object));
    ++world.summary.created;
    // Counted after the insertion, so the new object is part of the maximum.
    world.summary.maxSimultaneous = std::max<std::uint64_t>(world.summary.maxSimultaneous, lf_aiCount(world));
    gf_traceWrite(world.trace, gf_hostSeconds(world),
                  {{"type", "created"}, {"object", id}, {"title", call.name}, {"atcId", world.objects.at(id).atcId}});
    Recv added;
    added.id = RecvId::EventObjectAddRemove;
    added.data = id;
    added.objectType = simconnect::ObjectType::Aircraft;
    // Queued before the reply below, so a client that subscribed to the event may read of the new
    // object before it learns that the id is its own.
    gf_queueSystemEvent(world, "OBJECTADDED", added);
    Recv assigned;
    assigned.id = RecvId::AssignedObjectId;
    // Of the two messages only this one names the request, so it is what ties the new id to the
    // client's call.
    assigned.requestId = call.requestId;
    assigned.objectId = id;
    session.outbox.push_back(assigned);
}

void lf_remove(SimWorld& world, Session& session, const Call& call) {
    if (lf_aiObject(world, session, call) == nullptr) return;
    // The pointer from the check above would dangle after this, so the remaining lines use the id
    // from the call.
    world.objects.erase(call.objectId);
    ++world.summary.removed;
    gf_traceWrite(world.trace, gf_hostSeconds(world), {{"type", "removed"}, {"object", call.objectId}});
    Recv removed;
    removed.id = RecvId::EventObjectAddRemove;
    removed.data = call.objectId;
    removed.objectType = simconnect::ObjectType::Aircraft;
    gf_queueSystemEvent(world, "OBJECTREMOVED", removed);
}

// Reads departure and destination of an AI flight-plan file; false when it is missing or is no
// flight plan. The path may leave out its ".pln".
bool lf_readFlightPlan(const std::string& path, SimObject& object) {
    // With an error code the file checks report a bad path as false instead of throwing out of the
    // handler.
    std::error_code error;
    std::filesystem::path file(path);
    // The suffix is appended, not exchanged: "plans/A.b" is tried as "plans/A.b.pln".
    if (!std::filesystem::is_regular_file(file, error)) file += ".pln";
    if (!std::filesystem::is_regular_file(file, error)) return false;
    pugi::xml_document document;
    if (!document.load_file(file.c_str())) return false;
    // In pugixml a missing child gives a null node whose own children are null as well, so the
    // chain needs only the one test below.
    const pugi::xml_node plan = document.child("SimBase.Document").child("FlightPlan.FlightPlan");
    if (!plan) return false;
    // The object is changed only after the file has proved to be a flight plan, so a failed load
    // keeps the previous plan. The path is stored as the client gave it, without an added suffix.
    object.flightPlanPath = path;
    // A missing element gives an empty string, so a plan without a departure or destination is
    // still accepted.
    object.departure = plan.child_value("DepartureID");
    object.destination = plan.child_value("DestinationID");
    return true;
}

void lf_flightPlan(SimWorld& world, Session& session, const Call& call) {
    SimObject* object = lf_aiObject(world, session, call);
    if (object == nullptr) return;
    // A missing file, broken XML and a file without a plan all end in the same exception for
    // parameter 2.
    if (!lf_readFlightPlan(call.name, *object)) {
        lf_fail(world, session, call, Exception::LoadFlightPlanFailed, 2);
        return;
    }
    gf_traceWrite(world.trace, gf_hostSeconds(world),
                  {{"type", "flightPlan"},
                   {"object", object->id},
                   {"departure", object->departure},
                   {"destination", object->destination}});
}

// Picks the fields that have a meaning for the kind of call, since Call shares its members between
// kinds: name is a variable, an event, a title or a path, and unit is the tail number when an
// aircraft is created. A new kind needs a case here, or its trace line carries only the common
// keys.
nlohmann::json lf_callDetails(const Call& call) {
    switch (call.kind) {
        case CallKind::AddToDataDefinition:
            return {{"define", call.defineId},
                    {"name", call.name},
                    {"unit", call.unit},
                    {"dataType", static_cast<std::uint32_t>(call.dataType)}};
        case CallKind::SubscribeToSystemEvent:
        case CallKind::MapClientEventToSimEvent:
            return {{"event", call.eventId}, {"name", call.name}};
        case CallKind::AddClientEventToNotificationGroup:
            return {{"group", call.groupId}, {"event", call.eventId}, {"maskable", call.value != 0}};
        case CallKind::SetNotificationGroupPriority:
            return {{"group", call.groupId}, {"priority", call.value}};
        case CallKind::RequestDataOnSimObject:
            return {{"request", call.requestId},
                    {"define", call.defineId},
                    {"object", call.objectId},
                    {"period", static_cast<std::uint32_t>(call.period)}};
        case CallKind::RequestDataOnSimObjectType:
            return {{"request", call.requestId},
                    {"define", call.defineId},
                    {"radius", call.radiusMeters},
                    {"objectType", static_cast<std::uint32_t>(call.objectType)}};
        case CallKind::SetDataOnSimObject:
            return {{"define", call.defineId}, {"object", call.objectId}};
        case CallKind::TransmitClientEvent:
            return {{"object", call.objectId}, {"event", call.eventId}, {"data", call.value}, {"group", call.groupId}};
        case CallKind::AICreateNonATCAircraft:
            return {{"title", call.name},
                    {"tail", call.unit},
                    {"request", call.requestId},
                    {"lat", call.position.latitude},
                    {"lon", call.position.longitude}};
        case CallKind::AIReleaseControl:
        case CallKind::AIRemoveObject:
            return {{"object", call.objectId}, {"request", call.requestId}};
        case CallKind::AISetAircraftFlightPlan:
            return {{"object", call.objectId}, {"path", call.name}, {"request", call.requestId}};
    }
    return nlohmann::json::object();
}

}  // namespace

void gf_handleCall(SimWorld& world, std::uint32_t sessionId, const Call& call) {
    const auto it = world.sessions.find(sessionId);
    // Calls from an unknown or ended session are dropped without a trace line or an exception.
    if (it == world.sessions.end() || it->second.ended) return;
    Session& session = it->second;
    // Poses show in the once-a-second pose lines; a line per set-data call would drown the rest.
    if (call.kind != CallKind::SetDataOnSimObject) lf_traceCall(world, session, call, lf_callDetails(call));
    // The call has been traced by now, so its line stands before those of its effects, and calls
    // that fail are in the trace too. Set-data calls are the exception.
    switch (call.kind) {
        case CallKind::AddToDataDefinition:
            lf_addToDefinition(world, session, call);
            break;
        case CallKind::SubscribeToSystemEvent:
            lf_subscribe(world, session, call);
            break;
        case CallKind::MapClientEventToSimEvent:
            // An unknown name leaves the event id as it was, so if it was never mapped,
            // transmitting it fails later as well. Mapping an id again replaces its name.
            if (gf_isKnownSimEvent(call.name))
                session.clientEvents[call.eventId] = gf_upperAscii(call.name);
            else
                lf_fail(world, session, call, Exception::NameUnrecognized, 2);
            break;
        case CallKind::AddClientEventToNotificationGroup:
            // The group comes into being with its first event, and the event id is not checked
            // against the mapped ones.
            session.groups[call.groupId].push_back(call.eventId);
            break;
        case CallKind::SetNotificationGroupPriority:
            session.groupPriorities[call.groupId] = call.value;
            break;
        case CallKind::RequestDataOnSimObject:
            lf_requestData(world, session, call);
            break;
        case CallKind::RequestDataOnSimObjectType:
            lf_requestByType(world, session, call);
            break;
        case CallKind::SetDataOnSimObject:
            lf_setData(world, session, call);
            break;
        case CallKind::TransmitClientEvent:
            lf_transmit(world, session, call);
            break;
        case CallKind::AICreateNonATCAircraft:
            lf_create(world, session, call);
            break;
        case CallKind::AIReleaseControl:
            // Only sets a flag on the object, which stays in the world; a wrong id has already
            // queued its exception in lf_aiObject.
            if (SimObject* object = lf_aiObject(world, session, call)) object->released = true;
            break;
        case CallKind::AIRemoveObject:
            lf_remove(world, session, call);
            break;
        case CallKind::AISetAircraftFlightPlan:
            lf_flightPlan(world, session, call);
            break;
    }
}

}  // namespace simhost
