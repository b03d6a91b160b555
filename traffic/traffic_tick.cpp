// The traffic tick.
#include "traffic/traffic_tick.h"

#include "realtraffic/traffic_reader.h"

#include <mutex>

// The engine keeps no aircraft yet; what the reader queued in the ended run must not reach the
// next run's first tick.
void gf_resetTraffic() {
    std::lock_guard lock(trafficRecordMutex);
    incomingRecordQueue.clear();
}
