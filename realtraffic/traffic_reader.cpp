// The traffic reader's intake state.
#include "realtraffic/traffic_reader.h"

std::mutex trafficRecordMutex;
bool trafficIntakeEnabled = false;

// No callsigns are collected before the reader exists.
void gf_clearSeenCallsigns() {}
