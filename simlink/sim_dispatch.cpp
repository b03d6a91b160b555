// The dispatch of the simulator's messages and the binding of newly created AI objects.
#include "simlink/sim_dispatch.h"

#include "foundation/log.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/stop_request.h"
#include "foundation/shell_state/window_display.h"
#include "foundation/text_helpers.h"
#include "foundation/user_error.h"
#include "platform/simconnect/data_block.h"
#include "platform/ui/window_layer.h"
#include "simlink/add_request.h"
#include "simlink/command_queues.h"
#include "simlink/link_state.h"
#include "simlink/sim_ids.h"
#include "simlink/user_aircraft.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <optional>

namespace {

using simconnect::Recv;
using simconnect::RecvId;

// Turns the simulator's messages into link flags, log lines, stop requests and SimMessages for the
// traffic engine, and flushes the queued commands on each frame event. A created aircraft is bound
// in two steps: its ObjectAdded event puts the object id in addedObjectIds, and a later in-range
// reply matches its ATC ID to a pending creation. Both lists belong to the connection thread and
// are used without a lock, while simHandle and the queues need simCommandMutex. A handler may
// throw a user error, which leaves the dispatch loop and is caught in gf_simClientThread.
constexpr double knownObjectHeightLimitFt = 2500.0;

void lf_newFlightStop() { gf_requestStop(exit_reason::newFlight, 30); }

// Removes without shifting: the last element takes the freed place, so removing index 1 from a, b,
// c, d leaves a, d, c. The index must be below the size, and the list's order is not kept, which
// is why lf_pendingFor compares packet ids instead of positions.
template <typename T>
void lf_removeAt(std::vector<T>& list, std::size_t index) {
    list[index] = std::move(list.back());
    list.pop_back();
}

// Letters, digits and white space only.
std::string lf_reducedName(const std::string& name) {
    std::string out;
    for (const char c : name) {
        // std::isalnum and std::isspace are undefined for negative values, which a plain char can
        // hold; the 0x80 limit also drops non-ASCII bytes whatever the locale.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80 && (std::isalnum(u) || std::isspace(u))) out.push_back(c);
    }
    return out;
}

bool lf_contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

void lf_onSimOpen(const Recv& message) {
    if (message.applicationName.empty()) {
        gf_logLine("! Simulator name empty?");
        return;
    }
    // Set before the checks below; if one of them throws, lf_simDisconnected clears it again.
    mainWindow.simConnected.store(true);
    gf_repaintStatusBand();
    // White space survives the reduction; its control bytes must not reach the log or the window.
    const std::string name = gf_printableText(lf_reducedName(message.applicationName));
    if (name == "KittyHawk" || name == "SunRise") throw vel::gf_userError(vel::user_error::msfsConnects, name);
    const auto& v = message.applicationVersion;
    const std::string version = fmt::format("{} ({}.{}.{}.{})", name, v.major, v.minor, v.buildMajor, v.buildMinor);
    gf_logLine(fmt::format("{} connected", version));
    gf_setStatusText(&StatusTexts::simulator, version);
    gf_repaintStatusBand();
    const std::string path = settings::SIM_INSTALL_PATH.value.load();
    const std::int32_t major = p3dMajorVersion.load();
    // The formatted numbers carry no \"v\", so \"v5\" or \"v6\" has to come from the simulator's
    // name. The install path or the configured major version must then agree with it. A v5 name
    // with a path that names no version passes when the configured major is 5; a v6 name with a v5
    // path and major 5 is refused.
    const bool accepted =
        (lf_contains(version, "v5") && (lf_contains(path, "v5") || lf_contains(path, "V5") || major == 5)) ||
        (lf_contains(version, "v6") && (lf_contains(path, "v6") || lf_contains(path, "V6") || major == 6));
    if (accepted) {
        gf_clearNotice();
        return;
    }
    // Has to precede the throw, which leaves this function at once.
    ui::gf_enableControl(settings::ALL_INSTALL_PATH.window, true);
    throw vel::gf_userError(vel::user_error::wrongP3dVersion, version);
}

// Drops the pending creation of the failed call and tells the engine which aircraft failed.
void lf_failPendingCreation(std::uint32_t sendId) {
    // The exception's send id is compared with the packet id kept for each creation, so an
    // exception caused by another request finds nothing and posts nothing. The aircraft id is
    // copied first because lf_removeAt overwrites the element.
    std::optional<std::uint32_t> failedId;
    const auto it = std::find_if(pendingCreations.begin(), pendingCreations.end(),
                                 [&](const PendingCreation& p) { return p.packetId == sendId; });
    if (it != pendingCreations.end()) {
        failedId = it->id;
        lf_removeAt(pendingCreations, static_cast<std::size_t>(it - pendingCreations.begin()));
    }
    if (failedId && *failedId != 0) gf_sendSimMessage({0, *failedId, 0, SimMessageType::creationFailed, 0.0, 0.0});
}

void lf_onSimException(const Recv& message) {
    const auto code = static_cast<std::uint32_t>(message.exception);
    switch (message.exception) {
        case simconnect::Exception::UnrecognizedId:
            // Logged only while the user aircraft's position is known and neither the run nor the
            // program is stopping; otherwise ignored.
            if (gf_userPositionKnown(gf_latestUserState()) && !stopRequest.stop.load() && !programClosing.load())
                gf_logError("SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID");
            break;
        case simconnect::Exception::VersionMismatch:
            throw vel::gf_userError(vel::user_error::simConnectVersionMismatch, message.index);
        case simconnect::Exception::TooManyObjects:
            gf_showNotice("SimConnect: too many objects (max 1000)", true);
            // A creation refused for the object limit never binds: without this its aircraft
            // would wait for an object that never comes.
            lf_failPendingCreation(message.sendId);
            break;
        case simconnect::Exception::InvalidDataSize:
            gf_logLine("SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE");
            break;
        case simconnect::Exception::CreateObjectFailed:
            lf_failPendingCreation(message.sendId);
            break;
        case simconnect::Exception::LoadFlightPlanFailed:
            gf_logError("SimConnect exception: load flight plan failed");
            break;
        case simconnect::Exception::OperationInvalidForObjectType:
            gf_logLine("SIMCONNECT_EXCEPTION_OPERATION_INVALID_FOR_OBJECT_TYPE");
            break;
        default:
            gf_logError(fmt::format("SIMCONNECT_EXCEPTION #{}", code));
            break;
    }
}

// The pending creation of a new object's ATC ID: the same callsign, else one that the simulator
// cut to its tail-number length (the oldest such creation, as objects arrive in creation order).
// A shorter ATC ID was never cut: it names another client's object, not one of ours.
std::optional<std::size_t> lf_pendingFor(const std::string& atcId) {
    if (atcId.empty()) return std::nullopt;
    // An exact match anywhere in the list wins over a cut callsign. If the limit were 12, ATC ID
    // NOVEMBER1234 would fit both pending NOVEMBER12345 with packet 40 and NOVEMBER12346 with
    // packet 37, and the second pass would pick packet 37.
    for (std::size_t i = 0; i < pendingCreations.size(); ++i)
        if (pendingCreations[i].callsign == atcId) return i;
    if (atcId.size() < simconnect::tailNumberLimit) return std::nullopt;
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < pendingCreations.size(); ++i) {
        const PendingCreation& p = pendingCreations[i];
        if (p.callsign.size() > atcId.size() && p.callsign.compare(0, atcId.size(), atcId) == 0 &&
            (!best || p.packetId < pendingCreations[*best].packetId))
            best = i;
    }
    return best;
}

void lf_onAircraftInRange(const Recv& message) {
    if (message.objectId <= userObjectId.load()) return;
    // The offsets follow the rows of defAircraftInRange: two doubles, an 8-byte integer, then 32
    // bytes of text.
    const double aboveGround = simconnect::gf_readFloat64(message.block, 0);
    const double groundAltitude = simconnect::gf_readFloat64(message.block, 8);
    const std::int64_t onGround = simconnect::gf_readInt64(message.block, 16);
    const std::string atcId = simconnect::gf_readText(message.block, 24, 32);

    const auto added = std::find(addedObjectIds.begin(), addedObjectIds.end(), message.objectId);
    // An object not waiting to be bound only yields its ground state. It is skipped above 2500 ft
    // over the ground (2500 itself still passes), without an ATC ID, or when the ID ends in '*'.
    if (added == addedObjectIds.end()) {
        if (aboveGround > knownObjectHeightLimitFt || atcId.empty() || atcId.back() == '*') return;
        gf_sendSimMessage({message.objectId, static_cast<std::uint32_t>(onGround != 0), 0, SimMessageType::groundState,
                           groundAltitude, aboveGround});
        return;
    }
    // Taken off the list before the match, so an object that fits no creation is logged once and
    // its later replies take the ground state branch above.
    lf_removeAt(addedObjectIds, static_cast<std::size_t>(added - addedObjectIds.begin()));
    const auto pending = lf_pendingFor(atcId);
    if (!pending) {
        gf_logLine(fmt::format(
            "just spawned, but not by {}, oid: {}, callsign '{}', altaboveGnd:{:.0f} ft, onground:{}, "
            "gnd_alt:{:.0f} ft",
            "Tarnwick_P3D", message.objectId, gf_printableText(atcId), aboveGround, onGround, groundAltitude));
        return;
    }
    // Copied before the removal, which puts another creation in this slot or drops it.
    const std::uint32_t id = pendingCreations[*pending].id;
    lf_removeAt(pendingCreations, *pending);
    {
        // One lock covers both the request on simHandle and the queue. The freeze events are
        // appended directly because gf_queueEvent would take the same mutex again; they go out
        // with a later flush. The block ends before gf_sendSimMessage, which must be called with
        // no other lock held.
        std::lock_guard lock(simCommandMutex);
        simconnect::AIReleaseControl(simHandle, message.objectId, sim_id::reqReleaseControl);
        for (const std::uint32_t freeze :
             {sim_id::freezeLatLonSet, sim_id::freezeAltitudeSet, sim_id::freezeAttitudeSet})
            simCommandQueues.events.push_back({message.objectId, freeze, 1});
    }
    // The id alone tells the two kinds apart, and the limit itself still counts as static. Only
    // the live message carries the height above ground.
    if (id <= static_cast<std::uint32_t>(staticIdLimit))
        gf_sendSimMessage({message.objectId, id, 0, SimMessageType::staticCreated, 0.0, 0.0});
    else
        gf_sendSimMessage({message.objectId, id, 0, SimMessageType::liveCreated, 0.0, aboveGround});
}

void lf_onEvent(const Recv& message) {
    switch (message.eventId) {
        case sim_id::eventSim:
            simRunning.store(message.data == 1);
            mainWindow.simRunningLamp.store(message.data == 1);
            gf_repaintStatusBand();
            break;
        case sim_id::eventPositionChanged:
            gf_logError("User ac position changed");
            lf_newFlightStop();
            break;
        case sim_id::eventFlightLoaded:
            gf_logLine("SimConnect: flight loaded event");
            // The stand is stored before the stop is requested.
            gf_storeUserStand();
            lf_newFlightStop();
            break;
        default:
            break;
    }
}

void lf_onObjectAddRemove(const Recv& message) {
    if (message.objectType != simconnect::ObjectType::Aircraft) return;
    if (message.eventId == sim_id::eventObjectAdded) {
        // For these events the object's id arrives in message.data. Ids up to the user aircraft's
        // are left out, as in lf_onAircraftInRange.
        if (message.data > userObjectId.load()) addedObjectIds.push_back(message.data);
    } else if (message.eventId == sim_id::eventObjectRemoved) {
        gf_sendSimMessage({message.data, 0, 0, SimMessageType::objectRemoved, 0.0, 0.0});
    }
}

void lf_onObjectData(const Recv& message) {
    // Bytes 0 and 8 are the two rows of defStaticCg, the height in feet and the pitch in radians.
    // Every other reply goes to the user aircraft's handler.
    if (message.requestId == sim_id::reqStaticCg) {
        gf_sendSimMessage({message.objectId, 0, 0, SimMessageType::staticCgReply,
                           simconnect::gf_readFloat64(message.block, 0), simconnect::gf_readFloat64(message.block, 8)});
        return;
    }
    gf_onUserDataReply(message);
}

}  // namespace

void gf_dispatchSimMessage(const Recv& message, void* /*context*/) {
    switch (message.id) {
        case RecvId::Exception:
            lf_onSimException(message);
            break;
        case RecvId::Open:
            lf_onSimOpen(message);
            break;
        case RecvId::Quit:
            // Only the running state changes here; the stop is requested by lf_connectAndDispatch
            // once CallDispatch fails.
            simRunning.store(false);
            mainWindow.simRunningLamp.store(false);
            gf_repaintStatusBand();
            break;
        case RecvId::Event:
            lf_onEvent(message);
            break;
        case RecvId::EventObjectAddRemove:
            lf_onObjectAddRemove(message);
            break;
        case RecvId::EventFilename:
            gf_logError("SimConnect: New file event");
            gf_storeUserStand();
            lf_newFlightStop();
            break;
        case RecvId::EventFrame:
            gf_flushSimCommands();
            break;
        case RecvId::SimObjectData:
            lf_onObjectData(message);
            break;
        case RecvId::SimObjectDataByType:
            if (message.requestId == sim_id::reqAircraftInRange) lf_onAircraftInRange(message);
            break;
        // The assigned id is not used: objects are bound by ATC ID in lf_onAircraftInRange.
        case RecvId::AssignedObjectId:
        case RecvId::ClientData:
            break;
        default:
            gf_logLine(fmt::format("! Unknown Dispatch dwID {}", static_cast<std::uint32_t>(message.id)));
            break;
    }
}
