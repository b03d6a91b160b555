// Resetting every piece of the RealTraffic link's process-wide state.
#include "realtraffic/link_reset.h"

#include "realtraffic/qnh_reader.h"
#include "realtraffic/tcp_server.h"
#include "realtraffic/traffic_reader.h"
#include "realtraffic/udp_receiver.h"

#include <mutex>

// Puts the link's shared state back piece by piece and closes the server last. The queue and its
// intake flag change under one lock, the same one the traffic reader holds when it appends a
// record.
void gf_resetRealTrafficLink() {
    gf_resetReaders();
    trafficReader.resetSender();
    qnhReader.resetSender();
    gf_resetTrafficReaderForContact();
    trafficReader.setReferencePosition({});
    trafficReader.setParkElevation(std::nullopt);
    trafficReader.collectCallsigns.store(false);
    {
        std::lock_guard lock(trafficRecordMutex);
        incomingRecordQueue.clear();
        trafficIntakeEnabled = false;
    }
    gf_resetRealTrafficServer();
}
