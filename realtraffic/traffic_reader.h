// The traffic reader: RealTraffic's traffic lines (UDP port 49005) turned into TrafficRecords
// for the traffic tick, the time stamp the program's clock follows, and the callsigns seen.
#pragma once

#include "aircraftdata/aircraft_identity.h"
#include "foundation/geo.h"
#include "foundation/traffic_time.h"
#include "realtraffic/position_record.h"
#include "realtraffic/udp_receiver.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// One accepted traffic line.
struct TrafficRecord {
    FlightIdentity identity;
    PositionRecord position;
    double recordTime = 0.0;  // seconds since 1970 UTC
    std::uint32_t hexid = 0;  // always above 10000; lower ids belong to static aircraft
};

// Filled by the reader, drained by the traffic tick; the queue and the intake flag are touched
// only under the mutex.
inline std::mutex trafficRecordMutex;
inline std::deque<TrafficRecord> incomingRecordQueue;
inline bool trafficIntakeEnabled = false;

// Ids up to this one belong to static aircraft.
inline constexpr std::uint32_t highestStaticId = 10000;

// RealTraffic sends a region's traffic as one burst of datagrams, thousands in a busy area;
// the socket holds them until the reader takes them.
inline constexpr int burstReceiveBufferBytes = 4 * 1024 * 1024;

class TrafficReader : public UdpReceiver {
public:
    TrafficReader();

    void processDatagram() override;
    void stopped() override;

    // Parses, checks and queues the split line; never lets an exception out.
    void processLineSub();

    // The user aircraft's position that the range is measured from.
    void setReferencePosition(const LatLon& position);
    LatLon referencePositionNow() const;

    // The park airport's field elevation from its parking file; nothing when none is read.
    void setParkElevation(std::optional<double> feet);
    std::optional<double> parkElevationNow() const;

    // Callsigns seen inside the range while collectCallsigns is set.
    std::atomic<bool> collectCallsigns{false};
    void clearSeenCallsigns();
    std::unordered_set<std::string> takeSeenCallsigns();

    // Fields of the current datagram, views into its text.
    const std::vector<std::string_view>& fields() const { return fields_; }

private:
    bool checkRegistration(FlightIdentity& identity);
    bool checkAltitude(PositionRecord& position);
    bool checkCallsign(FlightIdentity& identity);

    std::vector<std::string_view> fields_;
    mutable std::mutex sharedMutex_;  // guards the three shared values below
    LatLon referencePosition_;
    std::optional<double> parkElevation_;
    std::unordered_set<std::string> seenCallsigns_;
};

// The process's traffic reader, driven by each run's Traffic Reader thread.
extern TrafficReader trafficReader;

// False for an empty or "null" type, for the categories B1, B2, B4, C1 and C2, and for
// non-aircraft types.
bool gf_isAircraft(std::string_view type, std::string_view category);
// Types longer than four characters and the fixed set of ground, balloon, glider, ... types.
bool gf_isNonAircraftType(std::string_view type);

// Forgets the callsigns collected for a static-parking refresh.
void gf_clearSeenCallsigns();

// The reader's part of a new contact with RealTraffic and of the reset between runs: the
// time stamp to 0, the seen callsigns emptied.
void gf_resetTrafficReaderForContact();
