// Test helpers for traffic lines: one base line around Amsterdam with per-field overrides, and
// a fixture with a private log, the RealTraffic link reset and intake on.
#pragma once

#include "aircraftdata/code_pools.h"
#include "foundation/settings_catalogue.h"
#include "foundation/tick_counter.h"
#include "realtraffic/link_reset.h"
#include "realtraffic/park_airport_place.h"
#include "realtraffic/traffic_reader.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace testing_support {

// An airborne B738 on approach, 10 NM south-west of Schiphol, 36 fields.
inline std::vector<std::string> baseTrafficFields() {
    // Tests override by index, counted from 0: 1 id, 2 and 3 position, 4 altitude, 7 track, 8
    // ground speed, 9 callsign, 10 type, 14 time stamp, 20 true airspeed, 23 roll, 25 true
    // heading, 28 category.
    return {"RTTFC",   "4736262", "52.21518", "4.55119", "2583", "-800",          "0",     "57.0",   "160.0",
            "KLM1234", "B738",    "PH-BXA",   "LHR",     "AMS",  "1766318400.00", "X2",    "KL1234", "adsb_icao",
            "2658",    "165",     "168",      "0.254",   "0.00", "0.0",           "55.9",  "57.4",   "-800",
            "none",    "A3",      "1012.8",   "2000",    "57.4", "0.1",           "-19.6", "240",    "14"};
}

// An empty field still leaves its comma, so the field count, which the reader checks, does not
// change.
inline std::string joinFields(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += ',';
        line += fields[i];
    }
    return line;
}

// The base line with the given fields replaced.
inline std::string trafficLine(const std::map<int, std::string>& overrides = {}) {
    auto fields = baseTrafficFields();
    // at() throws for an index outside the 36 fields; a negative one becomes huge in the cast and
    // throws too, so a mistyped index cannot pass unnoticed.
    for (const auto& [index, text] : overrides) fields.at(static_cast<std::size_t>(index)) = text;
    return joinFields(fields);
}

inline const LatLon schiphol{52.3086, 4.7639};

// Feeds a reader of its own directly, without sockets or threads. The queue, settings and traffic
// time are still global, hence the resets on both sides of a test.
class TrafficLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        gf_resetSettings();
        gf_resetCodePools();
        gf_resetParkAirportPlace();
        gf_resetTrafficTick();
        gf_resetRealTrafficLink();
        {
            std::lock_guard lock(trafficRecordMutex);
            trafficIntakeEnabled = true;
        }
        reader.setReferencePosition(schiphol);
        gf_openLogIn(folder.path());
    }
    void TearDown() override {
        gf_closeLog();
        gf_resetSettings();
        gf_resetParkAirportPlace();
        gf_resetRealTrafficLink();
    }

    // Handled on the calling thread, so records, time and log can be checked as soon as it
    // returns.
    void feed(const std::string& line) { reader.takeDatagram(line); }

    std::vector<TrafficRecord> queued() {
        std::lock_guard lock(trafficRecordMutex);
        return {incomingRecordQueue.begin(), incomingRecordQueue.end()};
    }

    std::string logBody() { return closeAndReadLogBody(folder.path()); }

    TempFolder folder;
    TrafficReader reader;
};

}  // namespace testing_support
