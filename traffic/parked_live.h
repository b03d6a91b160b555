// Live aircraft parked at the park airport's stands: how many stand there and how long on
// average, the list of them that the static parking reads, and the rules that keep their number
// and their time at the stand within bounds. All on the worker.
#pragma once

#include "traffic/live_aircraft.h"
#include "traffic/stands.h"

#include <cstdint>
#include <string>
#include <vector>

// One parked live aircraft, as the static parking sees it.
struct LiveParkedEntry {
    std::string callsign;
    std::int32_t standNumber = 0;
    std::int32_t minutesParked = 0;
    friend bool operator==(const LiveParkedEntry&, const LiveParkedEntry&) = default;
};
// Fewest minutes first; rebuilt by gf_buildLiveParkedList, emptied by the run reset.
inline std::vector<LiveParkedEntry> liveParkedList;

// The active parked live aircraft; with `average` also the mean of their time at the stand in
// hours, which the window shows (it is repainted when that changes).
ParkedCount gf_countLiveParked(bool average);

// Rebuilds the live parked list. An aircraft not seen at its stand since its stream was last
// extended and parked longer than 90 minutes (180 for a heavy) leaves, unless INITIAL_LOAD_ONLY.
void gf_buildLiveParkedList();

// Keeps the parked aircraft within the park airport's maximum when a live one parks (`newcomer`
// 1 while it is still being created, 0 once it stands there): the longest parked live aircraft
// leaves (not with INITIAL_LOAD_ONLY), and, counting the static ones, the static aircraft parked
// earliest. At most one of each per call.
void gf_enforceMaxPark(std::int32_t newcomer);

// The `count` longest parked live aircraft leave.
void gf_removeLongestParked(std::size_t count);

struct ParkedSeconds {
    std::uint32_t hexid = 0;
    std::int64_t seconds = 0;
};
// The active parked live aircraft with the whole seconds since they came to their stands, most
// first.
std::vector<ParkedSeconds> gf_parkedSecondsList();
