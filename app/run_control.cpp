// The exit-reason look-up, the closing request and the reset of the run control.
#include "app/run_control.h"

#include "realtraffic/tcp_server.h"

#include <map>
#include <stdexcept>

std::string_view gf_exitReasonText(ExitReason reason) {
    static const std::map<ExitReason, std::string_view> texts = [] {
        std::map<ExitReason, std::string_view> map;
        for (const auto& entry : exitReasons) map.emplace(entry.code, entry.text);
        return map;
    }();
    const auto it = texts.find(reason);
    if (it == texts.end()) throw std::out_of_range(fmt::format("exit reason {} has no text", reason));
    return it->second;
}

void gf_requestClose() {
    programClosing.store(true);
    closeServer();
    std::lock_guard lock(stopRequest.mutex);
    stopRequest.stop.store(true);
    if (stopRequest.reason == exit_reason::notYetSet) stopRequest.reason = exit_reason::userClosedSim;
}

void gf_resetRunControl() {
    {
        std::lock_guard lock(stopRequest.mutex);
        stopRequest.stop.store(false);
        stopRequest.reason = exit_reason::notYetSet;
        stopRequest.restartDelaySeconds = 0;
    }
    programClosing.store(false);
    isRestart.store(false);
    programExitCode.store(0);
}
