// What the window thread asks of the worker: atomic flags the worker takes on its next
// per-second pass, so that the traffic engine's lists stay with the worker.
#pragma once

#include <atomic>

inline std::atomic<bool> flushStaticRequest{false};
inline std::atomic<bool> callsignListRequest{false};
inline std::atomic<bool> rereadRequest{false};
inline std::atomic<bool> blockedCallsignChanged{false};
inline std::atomic<bool> matchingDepthRaised{false};
inline std::atomic<bool> staticRefreshRequest{false};
inline std::atomic<bool> maxLiveLoweredRequest{false};
inline std::atomic<bool> navLightsRequest{false};

// Nothing asked (program start, restarts and tests).
inline void gf_resetWorkerRequests() {
    for (auto* flag : {&flushStaticRequest, &callsignListRequest, &rereadRequest, &blockedCallsignChanged,
                       &matchingDepthRaised, &staticRefreshRequest, &maxLiveLoweredRequest, &navLightsRequest})
        flag->store(false);
}
