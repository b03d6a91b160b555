// The QNH reader: RealTraffic's weather datagrams (UDP port 49004) turned into the current
// sea-level pressure that the traffic engine corrects altitudes near the ground with.
#pragma once

#include "realtraffic/udp_receiver.h"

#include <atomic>
#include <cstdint>

inline constexpr std::int32_t standardQnh = 1013;

// Hectopascals, always within 900 to 1100.
inline std::atomic<std::int32_t> currentQnh{standardQnh};

class QnhReader : public UdpReceiver {
public:
    QnhReader() : UdpReceiver("QNH Reader") {}

    // Parses and takes one datagram; never lets an exception out.
    void processDatagram() override;
    void stopped() override;

    // The last value taken. A new RealTraffic contact resets it from the server's thread while
    // the reader runs.
    std::atomic<std::int32_t> lastQnh{standardQnh};
};

// The process's QNH reader, driven by each run's QNH Reader thread.
extern QnhReader qnhReader;

// Between runs: the current QNH back to standard.
void gf_resetCurrentQnh();
