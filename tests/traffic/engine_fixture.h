// Test helpers for the traffic engine: a small dbase and livery set, fresh engine and link state,
// the in-process simulator stepped with the engine tick by tick (a frame every 1/30 s, its
// messages dispatched after every tick), traffic lines fed to the traffic reader at their feed
// times, and the invariants checked after every tick.
#pragma once

#include "aircraftdata/dbase_fixture.h"
#include "aircraftdata/livery_data.h"
#include "aircraftdata/livery_matching.h"
#include "aircraftdata/livery_processing.h"
#include "foundation/folders.h"
#include "foundation/random.h"
#include "foundation/settings_catalogue.h"
#include "foundation/shell_state/message_line.h"
#include "foundation/shell_state/run_flags.h"
#include "foundation/shell_state/stop_request.h"
#include "foundation/tick_counter.h"
#include "platform/simconnect/simconnect.h"
#include "platform/simconnect/transport.h"
#include "realtraffic/qnh_reader.h"
#include "realtraffic/tcp_server.h"
#include "realtraffic/traffic_reader.h"
#include "simlink/command_queues.h"
#include "simlink/connection_thread.h"
#include "simlink/link_fixture.h"
#include "simlink/link_state.h"
#include "simlink/sim_definitions.h"
#include "simlink/sim_dispatch.h"
#include "simlink/user_aircraft.h"
#include "support/route_generator.h"
#include "support/scoped_env.h"
#include "support/scratch_folder.h"
#include "tools/simhost/inprocess_sim.h"
#include "traffic/aircraft_states.h"
#include "traffic/flight_plans.h"
#include "traffic/live_aircraft.h"
#include "traffic/park_airports.h"
#include "traffic/traffic_lists.h"
#include "traffic/traffic_tick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine_testing {

using testing_support::RouteAircraft;
using testing_support::RouteCorner;
using testing_support::RouteGenerator;
using testing_support::RouteLine;
using testing_support::RouteOptions;

// The test airport: a runway 06/24 south-west of the user's stand, field elevation 500 ft.
inline const LatLon airport{52.3086, 4.7639};
inline constexpr double fieldElevationFt = 500.0;
inline const LatLon userStand{52.3080, 4.7620};
// 1852 metres to the nautical mile over 0.3048 metres to the foot, about 6076.1.
// gf_destinationPoint takes its distance in feet and its bearing in radians, so the helpers here
// convert both.
inline constexpr double feetPerNm = 1852.0 / 0.3048;
inline constexpr double runwayHeadingDeg = 60.0;
// The threshold of runway 06, 1 NM south-west of the airport's reference point.
inline const LatLon runwayThreshold = gf_destinationPoint(airport, 240.0 * degreesToRadians, 1.0 * feetPerNm);
// A point on runway 06's centre line, `nm` beyond its threshold (before it when negative).
inline LatLon onRunwayLine(double nm) {
    // A negative `nm` turns the bearing round instead of passing a negative distance:
    // onRunwayLine(-5) goes 5 NM, about 30381 ft, on 240 degrees, out under the approach to runway
    // 06. onRunwayLine(1) comes back to about the airport's reference point.
    return gf_destinationPoint(runwayThreshold,
                               (nm >= 0.0 ? runwayHeadingDeg : runwayHeadingDeg + 180.0) * degreesToRadians,
                               std::fabs(nm) * feetPerNm);
}

// A dbase of a few types (B738 and A320 large, B744 heavy, C172 light, EC35 rotorcraft) and
// registrations: KLM's 737s PH-BXA and PH-BXB and 747 PH-BFA, Martinair's freighter PH-CKA,
// Transavia's PH-HXA and a Cessna.
inline dbase_testing::DbaseXml engineDbase() {
    // Each set() fills one table of the dbase by name. Codes used by the liveries and route
    // aircraft must agree with these rows. EC35, F16 and E190 have no wingspan row.
    dbase_testing::DbaseXml xml;
    xml.set("aircrafts", R"(<aircraft types="B738,A320,B744,C172,EC35,F16,E190"/>)")
        .set("heavy", R"(<hvy types="B744"/>)")
        .set("large", R"(<lar types="B738,A320,E190"/>)")
        .set("buzjet", R"(<bzj types="GLF5"/>)")
        .set("high_performance", R"(<hpf types="F16"/>)")
        .set("rotorcraft", R"(<rot types="EC35"/>)")
        .set("wingspans", R"(<wingspan type="B738" meters="35.8"/><wingspan type="A320" meters="34"/>)"
                          R"(<wingspan type="B744" meters="64.4"/><wingspan type="C172" meters="11"/>)")
        .set("dbase", R"(<d r="PH-BXA" a="KLM" m="B738"/><d r="N123AB" m="C172"/>)"
                      R"(<d r="PH-BFA" a="KLM" m="B744"/><d r="PH-CKA" a="MPH" m="B744" c="1"/>)"
                      R"(<d r="PH-HXA" a="TRA" m="B738"/><d r="PH-BXB" a="KLM" m="B738"/>)");
    return xml;
}

// startSim hands this to the simulator as the number of its first AI object.
inline constexpr std::uint32_t firstAiObjectId = 101;

// A Transavia 737 from Amsterdam to Malaga.
inline RouteAircraft departingAircraft() {
    // PH-HXA is also a row of engineDbase, as a B738 of TRA, so the route and the dbase agree on
    // this aircraft. Fields not set here keep the defaults of RouteAircraft.
    RouteAircraft a;
    a.hexid = 4741697;
    a.callsign = "TRA5678";
    a.registration = "PH-HXA";
    a.origin = "AMS";
    a.destination = "AGP";
    return a;
}

// The first fits the tests' KLM B738 with the registration PH-BXA, the second is the generic
// livery that stands in when the first is refused.
inline const std::vector<std::string> installedTitles{"Boeing 737-800 KLM", "Boeing 737-800 Generic",
                                                      "FSLTL_B744_Cargo"};

// A livery of the dbase's every type, so that each aircraft of the tests matches one.
inline std::list<LiveryData> engineLiveries() {
    // Airline and model are interned at the call, so resetEngineWorld builds the list anew, after
    // the dbase has been read, rather than keeping one from an earlier test.
    const auto livery = [](const std::string& title, std::string_view airline, std::string_view model,
                           std::string registration = "", bool cargo = false) {
        LiveryData data;
        data.title = title;
        data.registration = std::move(registration);
        data.ids.airlineId = gf_internAirline(airline);
        data.ids.modelId = gf_internModel(model);
        data.ids.cargo = cargo ? 1 : 0;
        return data;
    };
    // The first three titles come from installedTitles, so a test can name them by index. ZZZ is
    // no airline of the test dbase; it marks the generic livery of a type. Only the first entry
    // carries a registration and only the third is cargo.
    return {livery(installedTitles[0], "KLM", "B738", "PH-BXA"),
            livery(installedTitles[1], "ZZZ", "B738"),
            livery(installedTitles[2], "KLM", "B744", "", true),
            livery("Airbus A320 Generic", "ZZZ", "A320"),
            livery("Boeing 747-400 Generic", "ZZZ", "B744"),
            livery("Cessna 172 Generic", "ZZZ", "C172"),
            livery("EC135 Generic", "ZZZ", "EC35"),
            livery("F-16 Generic", "ZZZ", "F16"),
            livery("Embraer 190 Generic", "ZZZ", "E190")};
}

using link_testing::Journal;
using link_testing::RecordingTransport;

// One AI object of the simulator as the checks see it.
struct SimObjectView {
    // simObjects fills this struct by position, so a field that is added or moved here must be
    // added or moved there too.
    std::uint32_t id = 0;
    std::string atcId;
    double latitude = 0.0;
    double longitude = 0.0;
    double altitudeFt = 0.0;
    double headingDeg = 0.0;
    double pitchDeg = 0.0;
    double bankDeg = 0.0;
    bool gearDown = false;
    double flapsPercent = 0.0;
    double spoilersPercent = 0.0;
    double throttlePercent = 0.0;
    bool engines = false;
    std::int64_t lights = 0;
    std::string departure;
    std::string destination;
};

// What a live aircraft looked like after one tick.
struct Sample {
    // The tick count read before the engine ran, not after. checkInvariants fills the struct by
    // position, so the order of the fields matters.
    std::int32_t tick = 0;
    FlightState flightState = FlightState::birth;
    SimState simState = SimState::buffer;
    AircraftPosition position;
    double heightAboveGround = 0.0;
    std::int32_t flareStage = 0;
    bool onGround = false;
    bool approach = false;
    bool takeOffPhase = false;
    std::int32_t throttleIndex = 0;
    std::int32_t flapsIndex = 0;
    std::size_t streamSize = 0;
    std::int32_t extensionBudget = 0;
    double altitudeStep = 0.0;  // feet per tick
};

// Fresh settings, run control, link, livery and engine state; the test dbase and liveries; the
// data folder with its flight-plan folder; the random engine seeded.
inline void resetEngineWorld(std::uint32_t seed) {
    // The fixture has already pointed TARNWICK_APPDATA at its scratch folder when this runs. The
    // data folder is made before the flight-plan folder, which the plan tests expect inside it.
    gf_resetDataFolder();
    std::filesystem::create_directories(gf_dataFolder());
    gf_createFlightPlanFolder();
    gf_resetSettings();
    // Set after gf_resetSettings, which would otherwise undo it. Together with the fixed seed it
    // makes runs repeatable.
    settings::RANDOM.value = false;
    gf_seedRandom(seed);
    gf_resetRunControl();
    gf_resetSimLink();
    gf_resetLiveryMatching();
    // The tables are emptied, then filled from the XML, and only then are the liveries indexed, so
    // that nothing of an earlier test mixes with this one's airlines and types.
    dbase_testing::resetDbaseTables();
    pugi::xml_document document;
    // load_string parses its own copy of the text, so the temporary string may go at the end of
    // the statement.
    document.load_string(engineDbase().text().c_str());
    gf_readDbaseDocument(document);
    gf_indexLiveries(engineLiveries());
    gf_resetTraffic();
}

// What the tests leave: every table and flag back to its start.
inline void clearEngineWorld() {
    gf_resetTraffic();
    gf_resetSimLink();
    gf_resetLiveryMatching();
    gf_clearLiveryTables();
    dbase_testing::resetDbaseTables();
    gf_resetRunControl();
    gf_resetSettings();
    userState = {};
    // Back to true, since the EngineTest constructor turns it off.
    realTrafficOnThisPc.store(true);
    gf_resetDataFolder();
}

// Runs the engine and, once startSim is called, the simulator in lockstep on one thread of
// control. A test places the user, starts the simulator if it needs one, schedules traffic lines
// and calls runTicks or runUntil. Each tick adds a Sample to the history of every live aircraft
// and collects broken invariants in `violations`. These do not fail the test by themselves, so a
// test that relies on them must check that the list is empty.
class EngineTest : public ::testing::Test {
protected:
    // The full reset comes first, because the lines after it change flags and reader state that it
    // would otherwise overwrite.
    EngineTest() {
        resetEngineWorld(11);
        gf_resetMessageLine();
        gf_resetRealTrafficServer();
        gf_installTrafficHooks();
        realTrafficOnThisPc.store(false);
        useTrafficClock.store(false);
        trafficTime.store(0.0);
        gf_resetTrafficReaderForContact();
        {
            // The intake flag is shared with the code that takes in traffic records, so it is
            // changed under the mutex of those records, here and in the destructor.
            std::lock_guard lock(trafficRecordMutex);
            trafficIntakeEnabled = true;
        }
        // Last, so that the reader gets its range centre after its own reset.
        setUser(userStand, true, 0.0);
    }
    ~EngineTest() override {
        // The simulator writes into `trace`, so it is finished before writePlotInputs reads that
        // stream.
        if (sim) sim->finish();
        writePlotInputs();
        closeSim();
        // The connector set in startSim wraps the simulator's own and is global. It is taken out
        // here, before the member `sim` is destroyed, so that no later test can connect through
        // it.
        simconnect::gf_resetConnector();
        gf_setSimMessagePoster(nullptr);
        gf_resetRealTrafficServer();
        {
            std::lock_guard lock(trafficRecordMutex);
            trafficIntakeEnabled = false;
        }
        gf_resetMessageLine();
        clearEngineWorld();
    }

    // The engine's copy of the user aircraft and the reader's range centre.
    void setUser(const LatLon& at, bool onGround, double altitudeFt) {
        // Clears every other field of the user's state, so nothing is left from an earlier call.
        // The position is also kept in userAt_ and userAltitude_ for startSim; a call after
        // startSim moves only the engine's copy and the reader's centre, not the user in the
        // simulator.
        userState = {};
        userState.latitude = at.lat;
        userState.longitude = at.lon;
        userState.altitude = altitudeFt;
        userOnGround.store(onGround);
        userOnGroundKnown.store(true);
        trafficReader.setReferencePosition(at);
        userAt_ = at;
        userAltitude_ = altitudeFt;
    }

    // The engine and the reader each hold an elevation of their own; both are set from the same
    // value so that they cannot differ.
    void setParkAirport(const LatLon& at = airport, double elevation = fieldElevationFt) {
        gf_publishParkAirportPlace(ParkAirportPlace{at, elevation});
        trafficReader.setParkElevation(elevation);
    }

    // The simulator, with the user parked at its position from setUser.
    void startSim(simhost::Scenario scenario = {}) {
        // A path of one point at time 0 keeps the user in place. On the ground the altitude is
        // left empty; in the air the one from setUser is used, so setUser(at, false, 3000) gives
        // 3000 ft.
        scenario.path = {simhost::UserPoint{0.0, userAt_.lat, userAt_.lon,
                                            userOnGround.load() ? std::nullopt : std::optional<double>(userAltitude_),
                                            90.0, userOnGround.load()}};
        if (userOnGround.load()) scenario.groundAltitudeFt = groundFt;
        scenario.groundAltitudeFt = groundFt;
        // The simulator numbers its AI objects far above the user aircraft; the engine refuses
        // ids up to 2.
        scenario.firstAiObjectId = firstAiObjectId;
        // From here on the simulator writes its trace into `trace`.
        sim.emplace(std::move(scenario), &trace);
        // The recording connector passes calls on to the simulator and notes them in `journal`,
        // where tests look up what the engine asked for. It must be set before Open.
        simconnect::gf_setConnector(link_testing::recordingConnector(sim->connector(), journal));
        simconnect::Handle handle;
        // A failed ASSERT leaves only startSim, not the calling test, which should look at
        // HasFatalFailure if it depends on the connection.
        ASSERT_TRUE(simconnect::gf_succeeded(simconnect::Open(handle, "Tarnwick_P3D")));
        {
            // The engine's sending side uses simHandle under this mutex. The copy in handle_ is
            // for dispatch() and needs no lock.
            std::lock_guard lock(simCommandMutex);
            simHandle = handle;
        }
        // The data definitions are registered before simRunning lets the engine treat the link as
        // up.
        gf_defineSimData(handle);
        handle_ = handle;
        simRunning.store(true);
        dispatch();
    }

    // Tests may call this to drop the link, and the destructor calls it again: the second call
    // finds simHandle empty and closes nothing. With handle_ empty too, dispatch() does nothing
    // while ticks go on.
    void closeSim() {
        std::lock_guard lock(simCommandMutex);
        if (simHandle) simconnect::Close(simHandle);
        simHandle.reset();
        handle_.reset();
    }

    // Lines are fed to the traffic reader at their offsets (seconds of engine time).
    void schedule(const std::vector<RouteLine>& lines) {
        // nextLine_ is an index into the sorted feed, so lines added during a run must not have
        // offsets earlier than the last line already fed. The sort is stable: lines with equal
        // offsets keep the order in which they were scheduled.
        for (const RouteLine& line : lines) feed_.push_back(line);
        std::stable_sort(feed_.begin(), feed_.end(),
                         [](const RouteLine& a, const RouteLine& b) { return a.offset < b.offset; });
    }
    // Unlike the overload for plain lines, this one also keeps the lines in raw_, from which
    // writePlotInputs writes the traffic file.
    void schedule(const RouteGenerator& route) {
        const auto lines = route.lines();
        raw_.insert(raw_.end(), lines.begin(), lines.end());
        schedule(lines);
    }

    // Hands the messages waiting on the connection to the engine's own handler, on the calling
    // thread.
    void dispatch() {
        if (handle_) simconnect::CallDispatch(handle_, gf_dispatchSimMessage, nullptr);
    }

    // A tick is a hundredth of a second: tick 250 is 2.5 s.
    double engineSeconds() const { return gf_trafficTickNow() / 100.0; }

    // One tick of the engine with what goes on around it.
    void tick() {
        // Lines that are due go in before the engine runs, so a line with offset 2.50 is there for
        // tick 250. Several may fall due in one tick; nextLine_ sees to it that they go in one
        // after the other.
        while (nextLine_ < feed_.size() && feed_[nextLine_].offset <= engineSeconds())
            trafficReader.takeDatagram(feed_[nextLine_++].text);
        // Read before the run, so that samples and violations carry the tick at which the due
        // lines were chosen.
        const std::int32_t tickNumber = gf_trafficTickNow();
        gf_runTrafficTick();
        // Checked before the simulator steps and its messages are dispatched, so the queues and
        // lists are seen as the engine's tick left them.
        checkInvariants(tickNumber);
        if (sim) {
            // Ticks of 0.01 s are added up until a frame of 1/30 s is full, and the rest is
            // carried over. The first frame comes at the fourth tick (0.04 s, leaving about
            // 0.0067), the next at the seventh, so about three frames run in ten ticks.
            frameClock_ += 0.01;
            const double framePeriod = 1.0 / simhost::framesPerSecond;
            int frames = 0;
            while (frameClock_ >= framePeriod) {
                frameClock_ -= framePeriod;
                ++frames;
            }
            if (frames > 0) sim->stepFrames(frames);
            // Also in ticks without a frame, since answers to the engine's requests may be
            // waiting.
            dispatch();
        }
    }
    void runTicks(int count) {
        // Stops early once an ASSERT has failed, so a broken test does not run out its full time.
        for (int i = 0; i < count && !HasFatalFailure(); ++i) tick();
    }
    // Ticks until the condition holds, at most `limit`; whether it held.
    bool runUntil(const std::function<bool()>& done, int limit) {
        // The condition is tested before each tick and once more after the last: if it holds
        // already no tick is run, and a limit of 0 only tests it. A fatal failure does not end
        // this loop.
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            tick();
        }
        return done();
    }

    static LiveAircraft* live(std::uint32_t hexid) { return gf_findLiveAc(hexid); }

    // Copies the objects out while inside inspect(), so the result stays usable after the
    // simulator moves on. The user aircraft is left out, and the throttle is that of the first
    // engine. Empty without a simulator.
    std::vector<SimObjectView> simObjects() const {
        std::vector<SimObjectView> out;
        if (!sim) return out;
        sim->inspect([&out](simhost::SimWorld& world) {
            for (const auto& [id, o] : world.objects) {
                if (o.isUser) continue;
                out.push_back({id, o.atcId, o.latitude, o.longitude, o.altitudeFt, o.headingDeg, o.pitchDeg, o.bankDeg,
                               o.gearDown, o.flapsPercent, o.spoilersPercent, o.throttlePercent[0], o.enginesRunning,
                               o.lights, o.departure, o.destination});
            }
        });
        return out;
    }
    // Returns a copy of the first match; call it again after further ticks to see new values.
    std::optional<SimObjectView> simObject(const std::string& atcId) const {
        for (const auto& o : simObjects())
            if (o.atcId == atcId) return o;
        return std::nullopt;
    }

    // Asking for an aircraft that was never live creates an empty history, hence not const. The
    // reference stays valid while later ticks add samples, because map entries do not move.
    const std::vector<Sample>& history(std::uint32_t hexid) { return history_[hexid]; }

    // The first tick at which the aircraft showed the state, -1 when it never did.
    std::int32_t firstTickIn(std::uint32_t hexid, FlightState state) {
        // Only samples taken while the aircraft was active in the simulator count; a flight state
        // it passed through before that is not found.
        for (const Sample& s : history_[hexid])
            if (s.flightState == state && s.simState == SimState::active) return s.tick;
        return -1;
    }

    std::vector<std::string> logLines() const {
        std::vector<std::string> lines;
        std::istringstream in(folder_.logBody());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Every invariant broken so far, one text each (at most a few per kind).
    std::vector<std::string> violations;
    std::optional<simhost::InProcessSim> sim;
    std::ostringstream trace;
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    std::vector<RouteLine> raw_;
    // The ground altitude given to the simulator; a test that wants another must set it before
    // startSim.
    double groundFt = fieldElevationFt;

private:
    // With TARNWICK_PLOT_DIR set, the trace, the raw lines and the flight states of the test go to
    // a folder of their own there, for tarnwick-traceplot.
    void writePlotInputs() const {
        const char* root = std::getenv("TARNWICK_PLOT_DIR");
        if (root == nullptr || !sim) return;
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = fmt::format("{}.{}", test->test_suite_name(), test->name());
        // Names of parameterised tests contain slashes, as in Cases/FailedPlanWriteTest, which
        // would otherwise split the name into nested folders.
        std::replace(name.begin(), name.end(), '/', '_');
        const std::filesystem::path dir = std::filesystem::path(root) / name;
        std::filesystem::create_directories(dir);
        testing_support::writeFile(dir / "trace.jsonl", trace.str());
        std::string feed;
        for (const RouteLine& line : raw_) feed += fmt::format("{:.2f} {}\n", line.offset, line.text);
        testing_support::writeFile(dir / "traffic.rtf", feed);
        std::string states;
        for (const auto& [hexid, samples] : history_) {
            const auto callsign = callsigns_.find(hexid);
            // history() leaves an empty entry for an aircraft that was never live; it has no
            // callsign and is passed over.
            if (callsign == callsigns_.end()) continue;
            std::string last;
            for (const Sample& s : samples) {
                std::string state = gf_flightStateName(s.flightState) + "/" + gf_simStateName(s.simState);
                if (s.flareStage > 0) state += fmt::format(" flare {}", s.flareStage);
                // A line is written only when the text changes, so a state held for many ticks
                // appears once, with the time at which it began. The flare stage is part of the
                // text and so starts a new line as well.
                if (state == last) continue;
                last = state;
                states += fmt::format("{{\"t\": {:.2f}, \"atcId\": \"{}\", \"state\": \"{}\"}}\n", s.tick / 100.0,
                                      callsign->second, state);
            }
        }
        testing_support::writeFile(dir / "states.jsonl", states);
    }

    void violation(std::string text) {
        // The cap counts all kinds together: after 20 entries further ones are dropped, so one
        // fault repeated every tick cannot flood the list.
        if (violations.size() < 20) violations.push_back(std::move(text));
    }

    // Samples are recorded for live aircraft in every simulator state, while pose and speed are
    // checked only for active ones. The object ids gathered on the way are then compared with the
    // queued position commands.
    void checkInvariants(std::int32_t tickNumber) {
        std::set<std::uint32_t> activeObjects;
        std::set<std::uint32_t> leavingObjects;
        for (const LiveAircraft& ac : liveAircraftList) {
            const auto hexid = static_cast<std::uint32_t>(ac.id);
            Sample sample{tickNumber,    ac.flightState,   ac.simState,        ac.position,     ac.heightAboveGround,
                          ac.flareStage, ac.onGround,      ac.approach,        ac.takeOffPhase, ac.throttleIndex,
                          ac.flapsIndex, ac.stream.size(), ac.extensionBudget, ac.altitudeStep};
            history_[hexid].push_back(sample);
            callsigns_[hexid] = ac.identity.callsign;
            if (ac.stream.size() > 200) violation(fmt::format("{} stream of {} points", hexid, ac.stream.size()));
            // Removed in this tick after its position was handed over: that position still reaches
            // the object before its removal does.
            if (ac.objectId != 0 &&
                (ac.simState == SimState::removingfromsim || ac.simState == SimState::liveryrespawn))
                leavingObjects.insert(ac.objectId);
            if (ac.simState != SimState::active) {
                // Forgetting the pose means that an aircraft which becomes active again somewhere
                // else is not measured against its old place.
                lastPose_.erase(hexid);
                continue;
            }
            if (ac.objectId != 0) activeObjects.insert(ac.objectId);
            const AircraftPosition& p = ac.position;
            for (const double v :
                 {p.latitude, p.longitude, p.pitch, p.bank, p.heading, p.altitude, p.verticalSpeed, p.trueAirspeed})
                if (!std::isfinite(v)) violation(fmt::format("{} tick {}: pose not finite", hexid, tickNumber));
            if (p.heading < 0.0 || p.heading > 2.0 * std::numbers::pi)
                violation(fmt::format("{} tick {}: heading {}", hexid, tickNumber, p.heading));
            // The speed the aircraft is meant to have: the larger of its segment's speed, whose
            // sign does not matter, and the ground speed of the next point in its stream.
            double reference = std::fabs(ac.segmentSpeed);
            if (!ac.stream.empty()) reference = std::max(reference, ac.stream.front().groundSpeed);
            const auto last = lastPose_.find(hexid);
            if (last != lastPose_.end()) {
                // Nautical miles per tick times 100 ticks times 3600 seconds gives knots: 0.0005
                // NM in a tick is 180 kt.
                const double knots = gf_distanceNm({last->second.position.latitude, last->second.position.longitude},
                                                   {p.latitude, p.longitude}) *
                                     360000.0;
                // Half as much again as the highest of this tick's reference, the last tick's and
                // 30 kt. At 140 kt up to 210 kt passes, and a standing aircraft may still move at
                // 45 kt. The last tick's reference covers the tick in which the speed drops.
                const double allowed = 1.5 * std::max({reference, last->second.reference, 30.0});
                if (knots > allowed)
                    violation(fmt::format("{} tick {}: moved at {:.0f} kt, allowed {:.0f}", hexid, tickNumber, knots,
                                          allowed));
            }
            lastPose_[hexid] = {p, reference};
        }
        {
            // The position queue is shared with the sending side, so it is read under the mutex. A
            // command must name an object that was active or leaving in this same tick.
            std::lock_guard lock(simCommandMutex);
            for (const PositionCommand& command : *simCommandQueues.simSide)
                if (command.objectId == 0 ||
                    (!activeObjects.contains(command.objectId) && !leavingObjects.contains(command.objectId)))
                    violation(fmt::format("tick {}: position for object {} not of an active aircraft", tickNumber,
                                          command.objectId));
        }
        std::set<std::uint32_t> queued;
        // insert() reports false for an id that is already in the set, which is how a second entry
        // in the removal queue shows up.
        for (const std::uint32_t id : RemovalQueue)
            if (!queued.insert(id).second) violation(fmt::format("tick {}: object {} queued twice", tickNumber, id));
        if (sim) checkOwnership(tickNumber, queued);
    }

    // Looks for AI objects in the simulator that the engine has lost track of, or that two
    // aircraft claim. Objects on their way in or out may be without an owner.
    void checkOwnership(std::int32_t tickNumber, const std::set<std::uint32_t>& queued) {
        std::set<std::uint32_t> removing = queued;
        std::set<std::string> pendingCallsigns;
        {
            // The scope ends before simObjects() is called, so the command mutex is not held while
            // the simulator is inspected.
            std::lock_guard lock(simCommandMutex);
            removing.insert(simCommandQueues.removals.begin(), simCommandQueues.removals.end());
            // A creation still under way has no object id on the engine's side, so it is matched
            // by callsign against the object's ATC id.
            for (const PendingCreation& p : pendingCreations) pendingCallsigns.insert(p.callsign);
            for (const AddRequest& r : simCommandQueues.creations) pendingCallsigns.insert(r.callsign);
        }
        for (const SimObjectView& o : simObjects()) {
            int owners = 0;
            for (const LiveAircraft& ac : liveAircraftList) owners += ac.objectId == o.id ? 1 : 0;
            for (const AiAircraft& ac : staticAircraftList) owners += ac.objectId == o.id ? 1 : 0;
            if (owners > 1) violation(fmt::format("tick {}: object {} has {} owners", tickNumber, o.id, owners));
            // An object without an owner is accepted while its removal is queued on either side or
            // its creation is still pending.
            if (owners == 1 || removing.contains(o.id) || pendingCallsigns.contains(o.atcId)) continue;
            // A static aircraft takes its object id only at its activation.
            const auto bound = [&o](const AiAircraft& ac) {
                // Taking the base type lets the one lambda serve the live and the static list.
                return ac.objectId == 0 && ac.simState == SimState::adding2sim && ac.identity.callsign == o.atcId;
            };
            const bool beingBound = std::any_of(liveAircraftList.begin(), liveAircraftList.end(), bound) ||
                                    std::any_of(staticAircraftList.begin(), staticAircraftList.end(), bound);
            if (!beingBound)
                violation(fmt::format("tick {}: object {} ({}) owned by nobody", tickNumber, o.id, o.atcId));
        }
    }

    struct LastPose {
        AircraftPosition position;
        // The reference speed in knots at that tick, for the limit of the next one.
        double reference = 0.0;
    };

    // Must stay ahead of appData_, which uses its path. Both are ready before the constructor's
    // body runs resetEngineWorld, and outlive the destructor's body, which still works on the data
    // folder.
    ScratchFolder folder_;
    const testing_support::ScopedEnv appData_{"TARNWICK_APPDATA", (folder_.path() / "roaming").string()};
    simconnect::Handle handle_;
    std::vector<RouteLine> feed_;
    // Index in feed_ of the first line not yet fed.
    std::size_t nextLine_ = 0;
    // Seconds of simulator time not yet turned into a frame; below one frame period between ticks.
    double frameClock_ = 0.0;
    LatLon userAt_;
    double userAltitude_ = 0.0;
    std::map<std::uint32_t, LastPose> lastPose_;
    std::map<std::uint32_t, std::vector<Sample>> history_;
    std::map<std::uint32_t, std::string> callsigns_;
};

}  // namespace engine_testing
