// The replay plan: every datagram the stand-in sends, with its wall time after the start.
#pragma once

#include "tools/rtfeed/feed_file.h"

#include <optional>
#include <string>
#include <vector>

namespace rtfeed {

enum class Target { Traffic, Weather };

struct Send {
    double at = 0.0;  // wall seconds after the start of the replay
    Target target = Target::Traffic;
    std::string datagram;
    bool repeatable = true;  // the oversized datagram goes once even with repeats
};

struct ScheduleInput {
    std::vector<TimedLine> traffic;
    std::vector<TimedLine> weather;
    std::string qnhValue;  // empty: none
    double qnhEvery = 0.0;
    std::size_t oversizeBytes = 0;
    double oversizeAt = 0.0;
    double speed = 1.0;
    bool repeat = false;
    std::optional<double> duration;  // wall seconds; nothing is planned at or after it
};

// Ordered by time; datagrams due at the same moment keep traffic, weather, QNH, oversized
// in that order, and a repeat follows its original at once.
std::vector<Send> gf_buildSchedule(const ScheduleInput& input);

// {"QNH": <value>}
std::string gf_qnhDatagram(const std::string& value);

}  // namespace rtfeed
