// Test helpers for park airports and static parking: the engine's unit-test world in a program
// folder of its own (the current folder), the airports database, airport files written from
// stands near the test airport, and static aircraft made real by the traffic tick.
#pragma once

#include "aircraftdata/airport_table.h"
#include "aircraftdata/data_file_key.h"
#include "airportparking/learned_updates.h"
#include "airportparking/park_file_state.h"
#include "airportparking/stand_table.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/run_flags.h"
#include "foundation/shell_state/window_display.h"
#include "simlink/command_queues.h"
#include "simlink/link_state.h"
#include "simlink/user_aircraft.h"
#include "support/temp_folder.h"
#include "tools/datakit/secret_stream.h"
#include "traffic/aircraft_builder.h"
#include "traffic/park_airport_list.h"
#include "traffic/park_airports.h"
#include "traffic/sim_messages.h"
#include "traffic/stand_fixture.h"
#include "traffic/static_aircraft.h"
#include "traffic/static_parking_plan.h"
#include "traffic/traffic_tick.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

inline void PrintTo(const ParkCandidate& c, std::ostream* os) {
    *os << fmt::format("{{stand {} fit {} ids {}/{}/{} cs '{}:{}' reg {} stays {}}}", c.standNumber, c.fitOffset,
                       c.ids.airlineId, c.ids.operatorId, c.ids.modelId, c.callsign1, c.callsign2, c.registration,
                       c.staysNextHalfHour);
}

namespace engine_testing {

namespace fs = std::filesystem;

// One stand of a test airport file: its place from the airport's reference point and its uses.
struct FileStand {
    std::string name;
    double bearingDeg = 0.0;
    double metres = 0.0;
    std::string opts;  // <opt> elements as the file holds them
};

inline std::string parkposXml(const std::vector<FileStand>& stands) {
    std::string xml;
    for (const FileStand& s : stands) {
        const LatLon at = metresFrom(airport, s.bearingDeg, s.metres);
        xml += fmt::format(R"(<parkpos id="{}" latitude="{:.8f}" longitude="{:.8f}" heading="330" radius="20" )"
                           R"(type="14">{}</parkpos>)",
                           s.name, at.lat, at.lon, s.opts);
    }
    return xml;
}

// An airport file with the parameters and stands given (the altitude is required).
inline std::string airportFileXml(const std::string& parameters, const std::vector<FileStand>& stands) {
    return "<?xml version=\"1.0\"?>\n<root><meta><info name=\"author\" value=\"Tarnwick_P3D\"/>"
           "<info name=\"version\" value=\"12.2.0\"/><info name=\"copyright\" value=\"(c) test\"/>"
           "<info name=\"sim\" value=\"3\"/></meta><parameters>" +
           parameters + "</parameters><parkpositions>" + parkposXml(stands) + "</parkpositions></root>\n";
}

inline std::string parameter(std::string_view name, std::string_view value) {
    return fmt::format(R"(<parameter name="{}" value="{}"/>)", name, value);
}

// The test airport EHAM, Rotterdam 30 NM south-west of it, and Heathrow.
inline const std::string testAirports =
    fmt::format(R"(<ap c="EHAM" i="AMS" la="{}" lo="{}" a="-11" s="220"/>)", airport.lat, airport.lon) +
    R"(<ap c="EHRD" i="RTM" la="51.9569" lo="4.4372" a="-15" s="20"/>)"
    R"(<ap c="EGLL" i="LHR" la="51.4700" lo="-0.4543" a="83" s="200"/>)";

// The engine's unit-test world with the program folder as the current folder, the airports
// database read, the traffic hooks installed and no simulator (nothing is asked of it).
class ParkTest : public EngineUnitTest {
protected:
    ParkTest() {
        previous_ = fs::current_path();
        fs::create_directories(program());
        fs::current_path(program());
        fs::create_directories("airports");  // the program's working folders exist
        simLinkFailed.store(true);
        userOnGroundKnown.store(true);
        metaSimNumber.store(3);
        gf_resetWindowDisplay();
        gf_resetMessageLine();
        gf_installTrafficHooks();
        installAirports(testAirports);
        setNow(3, 20);
        // Above the numbers addStatic gives, which the process's running number may otherwise meet.
        gf_setLastStaticId(100);
    }
    ~ParkTest() override {
        gf_resetTraffic();
        gf_resetAirportTable();
        gf_resetMessageLine();
        gf_resetWindowDisplay();
        userOnGroundKnown.store(false);
        metaSimNumber.store(0);
        fs::current_path(previous_);
    }

    fs::path program() const { return folder_.path() / "program"; }

    void write(const fs::path& relative, const std::string& text) const {
        if (relative.has_parent_path()) fs::create_directories(program() / relative.parent_path());
        testing_support::writeFile(program() / relative, text);
    }
    std::string read(const fs::path& relative) const { return testing_support::readFile(program() / relative); }

    void installAirports(const std::string& elements) {
        write("source/airports.xml", "<?xml version=\"1.0\"?>\n<root><airports>\n" + elements + "</airports></root>\n");
        fs::create_directories("input");
        ASSERT_FALSE(gf_encryptFile("source/airports.xml", "input/airports.enc", defaultDataFileKey).has_value());
        ASSERT_TRUE(gf_readAirportsFrom("input/airports.enc", "input/airports.xml"));
    }

    static void placeUser(const LatLon& at, bool onGround, double aboveGroundFt = 0.0) {
        userState.latitude = at.lat;
        userState.longitude = at.lon;
        userState.altitudeAboveGround = aboveGroundFt;
        userOnGround.store(onGround);
    }

    // The traffic tick as the simulator would answer it: every creation is reported at once
    // (static ones with object ids from 500 up), every removal `removalDelay` ticks after it was
    // sent.
    void runTicks(int ticks, int removalDelay = 0) {
        for (int t = 0; t < ticks; ++t) {
            // The tick takes the user's state from the link's last reply; there is none here.
            const UserAircraftState user = userState;
            gf_runTrafficTick();
            userState = user;
            std::vector<AddRequest> created;
            std::vector<std::uint32_t> removed;
            {
                std::lock_guard lock(simCommandMutex);
                created.swap(simCommandQueues.creations);
                removed.swap(simCommandQueues.removals);
            }
            for (const AddRequest& r : created)
                gf_postSimMessage({nextObject_++, r.id, 0,
                                   r.id > staticIdLimit ? SimMessageType::liveCreated : SimMessageType::staticCreated});
            for (const std::uint32_t object : removed) pendingRemovals_.push_back({object, t + removalDelay});
            std::erase_if(pendingRemovals_, [t](const PendingRemoval& p) {
                if (p.due > t) return false;
                gf_postSimMessage({p.objectId, 0, 0, SimMessageType::objectRemoved});
                return true;
            });
        }
    }

private:
    struct PendingRemoval {
        std::uint32_t objectId = 0;
        int due = 0;
    };
    std::vector<PendingRemoval> pendingRemovals_;
    std::uint32_t nextObject_ = 500;
    fs::path previous_;
};

}  // namespace engine_testing
