// The stop request, the exit-reason look-up and the reset of the run control's flags.
#include "foundation/shell_state/stop_request.h"

#include "foundation/shell_state/message_line.h"

#include <fmt/format.h>

#include <map>
#include <stdexcept>

// The map is built once, on the first call, and later calls only search it. The returned view
// refers to a string literal, so it stays valid.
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

// Copies both fields under one lock, so they belong to the same request.
StopSnapshot gf_stopSnapshot() {
    std::lock_guard lock(stopRequest.mutex);
    return {stopRequest.reason, stopRequest.restartDelaySeconds};
}

bool gf_requestStop(ExitReason reason, std::int32_t delaySeconds) {
    std::lock_guard lock(stopRequest.mutex);
    // The exchange picks the winner: after a request with readerError and 15, a later one with
    // newSettings and 0 returns false and changes nothing.
    if (stopRequest.stop.exchange(true)) return false;
    stopRequest.reason = reason;
    stopRequest.restartDelaySeconds = delaySeconds;
    return true;
}

// If a stop was already requested, the notice is still attempted, but the earlier reason and delay
// stand. Otherwise readerError leads to a restart with a 15-second delay.
void gf_stopOnReaderError(std::string_view readerName, std::string_view what) {
    gf_showNotice(fmt::format("The {} has stopped with error: {}", readerName, what), true);
    gf_requestStop(exit_reason::readerError, 15);
}

void gf_resetRunControl() {
    {
        // Clearing all three under the lock means a simultaneous request is either wiped entirely
        // or kept entirely.
        std::lock_guard lock(stopRequest.mutex);
        stopRequest.stop.store(false);
        stopRequest.reason = exit_reason::notYetSet;
        stopRequest.restartDelaySeconds = 0;
    }
    programClosing.store(false);
    isRestart.store(false);
    programExitCode.store(0);
}
