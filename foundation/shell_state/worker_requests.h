// What the window thread asks of the worker: atomic flags the worker takes on its next
// per-second pass, so that the traffic engine's lists stay with the worker.
#pragma once

#include <atomic>
#include <optional>
#include <string>

inline std::atomic<bool> flushStaticRequest{false};
inline std::atomic<bool> callsignListRequest{false};
inline std::atomic<bool> rereadRequest{false};
inline std::atomic<bool> blockedCallsignChanged{false};
inline std::atomic<bool> matchingDepthRaised{false};
inline std::atomic<bool> staticRefreshRequest{false};
inline std::atomic<bool> maxLiveLoweredRequest{false};
inline std::atomic<bool> navLightsRequest{false};
// Taken by the next run's start-up: empty the livery tables before building them again.
inline std::atomic<bool> liveryRebuildRequest{false};

// A destination typed in the window: the worker makes that airport the head of the park-airport
// list on its next per-second pass. The newest request replaces an older one not yet taken.
struct DestinationRequest {
    std::string icao;  // four characters, upper case
    double lat = 0.0;  // the airport's position, as the airports database holds it
    double lon = 0.0;
    friend bool operator==(const DestinationRequest&, const DestinationRequest&) = default;
};

// Any thread; the worker takes it.
void gf_requestDestinationFirst(DestinationRequest request);
std::optional<DestinationRequest> gf_takeDestinationRequest();

// Nothing asked (program start, restarts and tests).
inline void gf_resetWorkerRequests() {
    for (auto* flag : {&flushStaticRequest, &callsignListRequest, &rereadRequest, &blockedCallsignChanged,
                       &matchingDepthRaised, &staticRefreshRequest, &maxLiveLoweredRequest, &navLightsRequest})
        flag->store(false);
    liveryRebuildRequest.store(false);
    gf_takeDestinationRequest();
}
