// Intake of traffic records: a record of an unknown aircraft may become a new live aircraft; a
// record of a known one is filtered against its newest point before its position joins the
// stream. And the callsigns the traffic reader collected, handed to the static parking.
#pragma once

#include "realtraffic/traffic_reader.h"

// Takes one record; throws what a table look-up throws.
void gf_takeTrafficRecord(const TrafficRecord& record);
// A record of an aircraft the engine does not know yet.
void gf_tryCreateLiveAc(const TrafficRecord& record);
void gf_createLiveAc(const TrafficRecord& record);
// The callsigns the reader saw become the live-identity set; the reader stops collecting.
void gf_takeLiveIdentities();
