// The traffic reader's side of the intake of traffic records.
#pragma once

#include <mutex>

// Guards the incoming record queue and whether records are taken in at all.
extern std::mutex trafficRecordMutex;
extern bool trafficIntakeEnabled;

// Forgets the callsigns collected for a static-parking refresh.
void gf_clearSeenCallsigns();
