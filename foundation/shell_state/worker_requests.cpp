// The destination request between the window and the worker.
#include "foundation/shell_state/worker_requests.h"

#include <mutex>
#include <utility>

namespace {

std::mutex destinationMutex;
std::optional<DestinationRequest> pendingDestination;  // guarded by destinationMutex

}  // namespace

void gf_requestDestinationFirst(DestinationRequest request) {
    std::lock_guard lock(destinationMutex);
    pendingDestination = std::move(request);
}

std::optional<DestinationRequest> gf_takeDestinationRequest() {
    std::lock_guard lock(destinationMutex);
    return std::exchange(pendingDestination, std::nullopt);
}
