// The link flags, the failed-request reaction, the window's link values and the message poster.
#include "simlink/link_state.h"

#include "app/message_line.h"
#include "app/run_control.h"
#include "foundation/settings_catalogue.h"
#include "platform/ui/window_layer.h"
#include "simlink/command_queues.h"
#include "simlink/sim_dispatch.h"

#include <utility>

namespace {

std::mutex posterMutex;
SimMessagePoster poster;

void lf_setText(std::string SimLinkDisplay::*member, std::string text) {
    std::lock_guard lock(simLinkDisplay.textMutex);
    simLinkDisplay.*member = std::move(text);
}

}  // namespace

void gf_setSimulatorText(std::string text) { lf_setText(&SimLinkDisplay::simulatorText, std::move(text)); }
void gf_setUserTitleText(std::string text) { lf_setText(&SimLinkDisplay::userTitleText, std::move(text)); }
void gf_setUserStandText(std::string text) { lf_setText(&SimLinkDisplay::userStandText, std::move(text)); }

void gf_repaintSimLinkDisplay() { ui::gf_invalidate(ui::gf_mainWindow(), std::nullopt, false); }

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
    simLinkDisplay.simConnected.store(false);
    simLinkDisplay.simRunningLamp.store(false);
    simLinkDisplay.userAircraftLamp.store(false);
    std::lock_guard lock(simLinkDisplay.textMutex);
    simLinkDisplay.simulatorText.clear();
    simLinkDisplay.userTitleText.clear();
    simLinkDisplay.userStandText.clear();
}
