// The link flags, the failed-request reaction and the message poster.
#include "simlink/link_state.h"

#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/stop_request.h"
#include "foundation/shell_state/window_display.h"
#include "simlink/command_queues.h"
#include "simlink/sim_dispatch.h"

#include <utility>

namespace {

// Gives the link its shared entry points: requests run on simHandle under simCommandMutex, a
// failed one sets simLinkFailed and asks the run to end, and results leave through a replaceable
// poster. gf_initSimLink prepares flags and buffers before the connection thread starts, and
// gf_resetLinkState restores the start values.
std::mutex posterMutex;
SimMessagePoster poster;

}  // namespace

bool gf_initSimLink(std::int32_t majorVersion) {
    p3dMajorVersion.store(majorVersion);
    {
        std::lock_guard lock(simCommandMutex);
        gf_reserveCommandQueues(256);
    }
    addedObjectIds.reserve(256);  // connection thread's, which does not run yet
    return simLinkFailed.exchange(false);
}

bool gf_simRequest(const std::function<simconnect::HRESULT(const simconnect::Handle&)>& call) {
    // The lock is held while `call` runs, and std::mutex is not recursive: `call` must not use
    // gf_simRequest or the queue setters, which take the same mutex.
    std::lock_guard lock(simCommandMutex);
    if (!simHandle) return false;
    return simconnect::gf_succeeded(call(simHandle));
}

bool gf_simRequestError() {
    gf_showNotice("SimConnect request error", true);
    const bool old = simLinkFailed.exchange(true);
    gf_requestStop(exit_reason::simConnectError, 9);
    return old;
}

void gf_setSimMessagePoster(SimMessagePoster newPoster) {
    std::lock_guard lock(posterMutex);
    poster = std::move(newPoster);
}

void gf_sendSimMessage(const SimMessage& message) {
    SimMessagePoster current;
    {
        std::lock_guard lock(posterMutex);
        // The poster is copied and called outside posterMutex, so it may itself send a message or
        // set another poster without a deadlock.
        current = poster;
    }
    if (current) current(message);
}

void gf_resetLinkState() {
    {
        std::lock_guard lock(simCommandMutex);
        simHandle.reset();
    }
    simRunning.store(false);
    simLinkFailed.store(false);
    simSecondTick.store(false);
    simUnixTime.store(0);
    p3dMajorVersion.store(settings::P3D_VERSION.value.load());
    // The window's display of the link, whose one writer the link is.
    mainWindow.simConnected.store(false);
    mainWindow.simRunningLamp.store(false);
    mainWindow.userAircraftLamp.store(false);
    for (auto text : {&StatusTexts::simulator, &StatusTexts::userTitle, &StatusTexts::userStand})
        gf_setStatusText(text, {});
}
