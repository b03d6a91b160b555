// Building the replay plan.
#include "tools/rtfeed/feed_schedule.h"

#include <algorithm>

namespace rtfeed {

// Merges both feed files, the QNH datagrams and the oversized one into a single list of sends.
// They are gathered and sorted in replay seconds, then turned into wall seconds, cut at the
// duration and doubled where wanted. The QNH value is pasted in unquoted, so it must already be a
// valid JSON number.
std::string gf_qnhDatagram(const std::string& value) { return "{\"QNH\": " + value + "}"; }

std::vector<Send> gf_buildSchedule(const ScheduleInput& input) {
    std::vector<Send> plan;
    double lastOffset = 0.0;
    for (const TimedLine& line : input.traffic) {
        plan.push_back({line.offset, Target::Traffic, line.text});
        lastOffset = std::max(lastOffset, line.offset);
    }
    for (const TimedLine& line : input.weather) {
        plan.push_back({line.offset, Target::Weather, line.text});
        lastOffset = std::max(lastOffset, line.offset);
    }
    if (input.oversizeBytes > 0) {
        lastOffset = std::max(lastOffset, input.oversizeAt);
    }
    if (!input.qnhValue.empty()) {
        const std::string datagram = gf_qnhDatagram(input.qnhValue);
        // With a time limit the QNH keeps coming until it; otherwise until the replay ends.
        const double until = input.duration ? *input.duration * input.speed : lastOffset;
        plan.push_back({0.0, Target::Weather, datagram});
        if (input.qnhEvery > 0.0) {
            // With a duration of 60 at speed 2, until is 120; every 30 seconds then gives n = 1 to
            // 4, and the last lands on wall second 60 and is dropped below.
            for (int n = 1; n * input.qnhEvery <= until; ++n) {
                plan.push_back({n * input.qnhEvery, Target::Weather, datagram});
            }
        }
    }
    if (input.oversizeBytes > 0) {
        plan.push_back({input.oversizeAt, Target::Traffic, std::string(input.oversizeBytes, 'X'), false});
    }
    // The sort is stable, so the order of the blocks above decides between equal times.
    std::stable_sort(plan.begin(), plan.end(), [](const Send& a, const Send& b) { return a.at < b.at; });
    std::vector<Send> timed;
    timed.reserve(plan.size() * (input.repeat ? 2 : 1));
    for (Send& send : plan) {
        send.at /= input.speed;
        if (input.duration && send.at >= *input.duration) {
            continue;
        }
        timed.push_back(send);
        if (input.repeat && send.repeatable) {
            timed.push_back(send);
        }
    }
    return timed;
}

}  // namespace rtfeed
