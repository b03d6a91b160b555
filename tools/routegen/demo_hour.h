// The demo's recorded hour of RealTraffic traffic at the demo airport (Schiphol in a southerly
// flow: landings on 18R and 18C, take-offs from 24 and 18L): arrivals that land, taxi in and park,
// departures that push back, taxi out and climb away, aircraft parked all hour and overflights,
// each flown by the route generator. The hour starts with traffic already on its way.
#pragma once

#include "tools/routegen/demo_inputs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace routegen {

struct DemoHourOptions {
    double seconds = 3600.0;
    double startUnix = 1766318400.0;  // time stamp at offset 0 (2025-12-21 12:00 UTC)
    int arrivals = 38;
    int departures = 36;
    int parkedAllHour = 30;
    int overflights = 30;
    std::string userStand;  // a stand the traffic leaves free for the user aircraft
    std::uint32_t seed = 2112;
    double intervalSeconds = 5.0;         // between the lines of a moving aircraft
    // Between the lines of an aircraft standing still: the program takes a new aircraft in only
    // when its second line comes before its first falls due, 30 s after it came.
    double parkedIntervalSeconds = 20.0;
};

struct DemoLine {
    double offset = 0.0;  // seconds after the replay's start
    std::string text;     // the traffic line
};

// The lines in the order they are sent. Throws std::runtime_error when there are not enough
// stands or fleet aircraft for the counts asked.
std::vector<DemoLine> gf_demoHour(const std::vector<DemoStand>& stands, const std::vector<DemoFleetAircraft>& fleets,
                                  const DemoHourOptions& options);

// The comment lines that open the hour's file: what it holds and how it was made.
std::string gf_demoHourHeader(const DemoHourOptions& options);

// The traffic file tarnwick-rtfeed replays: a comment header, then "<offset> <line>" per line.
std::string gf_demoTrafficFile(const std::vector<DemoLine>& lines, const std::string& header);

}  // namespace routegen
