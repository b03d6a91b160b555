// What the window thread asks of the worker: atomic flags the worker takes on its next
// per-second pass, so that the traffic engine's lists stay with the worker; and the typed
// destination, handed over the same way with its value.
#pragma once

#include <atomic>
#include <optional>
#include <string>

inline std::atomic<bool> flushStaticRequest{false};
inline std::atomic<bool> callsignListRequest{false};
// The "Block" button's reset of the callsign list: the list belongs to the worker.
inline std::atomic<bool> callsignListClearRequest{false};
inline std::atomic<bool> rereadRequest{false};
inline std::atomic<bool> blockedCallsignChanged{false};
inline std::atomic<bool> matchingDepthRaised{false};
inline std::atomic<bool> staticRefreshRequest{false};
inline std::atomic<bool> maxLiveLoweredRequest{false};
inline std::atomic<bool> navLightsRequest{false};
// AUTO_RANGE was switched on: the worker chooses the range from the flight situation it owns.
inline std::atomic<bool> autoRangeRequest{false};

// Taken by the start-up of the next run: empty the livery tables before building them again.
// It outlives the run's reset, which is what carries it to that start-up.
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

// Nothing asked for the run (program start, the run's reset and tests); liveryRebuildRequest
// stays for the next start-up.
inline void gf_resetWorkerRequests() {
    for (auto* flag :
         {&flushStaticRequest, &callsignListRequest, &callsignListClearRequest, &rereadRequest, &blockedCallsignChanged,
          &matchingDepthRaised, &staticRefreshRequest, &maxLiveLoweredRequest, &navLightsRequest, &autoRangeRequest})
        flag->store(false);
    gf_takeDestinationRequest();
}
