// The connection thread against the in-process stand-in: opening with retries, the version
// check, the run state, binding of created objects, exceptions, and the errors that end it.
#include "foundation/shell_state/window_display.h"
#include "link_fixture.h"
#include "tools/simhost/scenario.h"

namespace {

using namespace link_testing;
using simconnect::CallKind;

// Each test builds a list of steps and hands it to run(), which calls the connection thread on the
// test's own thread. The thread's sleeps move the virtual clock and execute at most one step each,
// so a step acts only between two pieces of the thread's work. The simulator or a connector has to
// be set up before run(), and results are read after it from the fixture: posted messages,
// journal, trace, log and stop snapshot. When a non-empty script ends, scriptDone is true; a
// thread that ends by itself first leaves it false, and many tests turn on that difference.
simhost::ScriptEvent script(double at, simhost::ScriptKind kind) {
    simhost::ScriptEvent event;
    event.at = at;
    event.kind = kind;
    return event;
}

class ConnectionThreadTest : public LinkTest {
protected:
    // The position itself is thrown away. The request is made so that the link learns the user's
    // own aircraft, object 1, and the last step holds the script until that has happened, so
    // aircraft created later get ids from 2 upwards.
    std::vector<Step> connectedAsUser() {
        return {connected(), act([] {
                    UserAircraftState ignored;
                    gf_requestUserPosition(ignored);
                }),
                frames(1), until([] { return userObjectId.load() == 1; })};
    }
    // Creates, lets the frame send it, and asks for the aircraft in range until `done`.
    std::vector<Step> createAndScan(std::vector<AddRequest> requests, std::function<bool()> done) {
        auto steps = connectedAsUser();
        // The requests are captured by value because this step runs long after createAndScan has
        // returned and its parameter is gone.
        steps.push_back(act([requests] {
            for (const auto& request : requests) gf_queueAiCreation(request);
        }));
        // The frame is only produced during this sleep. The thread takes it up when it wakes, so a
        // pass has to go by before the scan is asked for.
        steps.push_back(frames(1));
        steps.push_back(pass());
        steps.push_back(act([] { EXPECT_TRUE(requestAircraftInRange()); }));
        steps.push_back(pass());
        steps.push_back(until(std::move(done)));
        return steps;
    }
    // Compares whole lines, so it suits messages with fixed text; countLinesStarting serves those
    // that end in changing values.
    std::size_t countLines(const std::vector<std::string>& log, const std::string& line) {
        return static_cast<std::size_t>(std::count(log.begin(), log.end(), line));
    }
    std::size_t countLinesStarting(const std::string& head) {
        const auto log = logLines();
        return static_cast<std::size_t>(
            std::count_if(log.begin(), log.end(), [&](const std::string& line) { return line.starts_with(head); }));
    }
    // Another client of the same simulator creates an aircraft of its own.
    Step otherClientCreates(simconnect::Handle& other, std::string tail) {
        // The handle is taken by reference, since the test closes it after run(); it must
        // therefore outlive the script. The tail number is copied, because the parameter is gone
        // when the step runs.
        return act([&other, tail] {
            // ASSERT_EQ leaves only this lambda. If the open fails, no aircraft is created, but
            // the step still counts as done and the script goes on.
            ASSERT_EQ(simconnect::Open(other, "Other Client"), simconnect::S_OK);
            // On the ground, a few hundred metres from the point that creation() uses, so one scan
            // can cover both clients' aircraft.
            simconnect::InitPosition position{47.4582, 8.5556, 0.0, 0.0, 0.0, 0.0, 1, 0};
            simconnect::AICreateNonATCAircraft(other, "Other Livery", tail, position, 1);
        });
    }
};

TEST_F(ConnectionThreadTest, OpenIsRetriedEvery100msWithOneNoticeUntilTheSimulatorStarts) {
    simhost::Scenario scenario;
    scenario.startsAt = 1.0;
    makeSim(scenario);
    int attempts = 0;
    TimePoint connectedAt{};
    // The condition is called once per sleep, so attempts counts sleeps. Thirty frames are one
    // simulated second, which reaches startsAt; the simulator's time moves only by frames, not by
    // the thread's virtual clock.
    run({until([&] {
             // Each retry sleeps once; the stand-in starts after 7 of them.
             if (++attempts == 7) sim->stepFrames(30);
             return mainWindow.simConnected.load();
         }),
         act([&] { connectedAt = now; })});
    // Attempts one to seven are refused, each followed by the sleep that counts it. The frames
    // stepped in the seventh sleep let the eighth attempt succeed.
    EXPECT_EQ(traceOf("openRefused").size(), 7u);
    EXPECT_EQ(traceOf("open").size(), 1u);
    // Seven waits of 100 ms, then the first dispatch passes of 1 ms.
    EXPECT_GE(connectedAt - TimePoint{}, std::chrono::milliseconds(700));
    EXPECT_LT(connectedAt - TimePoint{}, std::chrono::milliseconds(710));
    const auto log = logLines();
    EXPECT_EQ(countLines(log, "Waiting for Prepar3Dv5 ..."), 1u);
    EXPECT_EQ(countLines(log, "SimConnect closed ok"), 1u);
    EXPECT_TRUE(shownNotice().empty());  // the accepted simulator took the waiting notice away
}

TEST_F(ConnectionThreadTest, WithoutASimulatorTheRetriesEndWhenTheRunStops) {
    simhost::Scenario scenario;
    scenario.startsAt = 1000.0;
    makeSim(scenario);
    int attempts = 0;
    // This step never returns true, so the script cannot finish and request the stop itself. Only
    // the run's stop flag, set in the fifth sleep, can end the retries, and no sixth attempt may
    // follow.
    run({until([&] {
        if (++attempts == 5) stopRequest.stop.store(true);
        return false;
    })});
    EXPECT_EQ(traceOf("openRefused").size(), 5u);
    EXPECT_FALSE(scriptDone);
    EXPECT_EQ(shownNotice(), "Waiting for Prepar3Dv5 ...");
    const auto log = logLines();
    EXPECT_EQ(countLines(log, "Waiting for Prepar3Dv5 ..."), 1u);
}

TEST_F(ConnectionThreadTest, AnOpeningThatHangsIsGivenUpWhenTheRunStops) {
    std::vector<bool> cancelledSeen;
    simconnect::gf_setConnector([&](std::string_view, const simconnect::OpenCancelled& cancelled) {
        // A simulator that never answers: the attempt lasts until it is told to give up.
        cancelledSeen.push_back(cancelled && cancelled());
        stopRequest.stop.store(true);
        // Asked a second time within the same attempt: the answer has to change from false to true
        // at once, which shows that the callback reads the stop flag live and not a value taken
        // when the attempt began.
        cancelledSeen.push_back(cancelled && cancelled());
        return std::unique_ptr<simconnect::Transport>();
    });
    run({});
    // Exactly two entries also prove that the connector was called once: a further attempt would
    // have added two more.
    EXPECT_EQ(cancelledSeen, (std::vector<bool>{false, true}));
}

// One row of the version table. The error text serves twice: it is compared with the message
// shown, and its being empty decides whether the script is expected to finish.
struct VersionCase {
    const char* name;
    simhost::SimVersion version;
    std::string installPath;
    std::int32_t configured;
    std::string error;  // empty: accepted
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// VersionCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const VersionCase& c, std::ostream* out) { *out << c.name; }

class ConnectionVersionTest : public ConnectionThreadTest, public testing::WithParamInterface<VersionCase> {};

TEST_P(ConnectionVersionTest, TheConfiguredSimulatorIsAcceptedAndAnyOtherEndsOnlyThisThread) {
    const VersionCase& c = GetParam();
    // The fixture resets the settings before and after each test, so a path stored for one row
    // does not reach the next.
    settings::SIM_INSTALL_PATH.value.store(c.installPath);
    gf_initSimLink(c.configured);
    simhost::Scenario scenario;
    scenario.version = c.version;
    makeSim(scenario);
    // A refused simulator never gets past the first step, because the thread returns while the
    // script still waits for the connection.
    run({until([] { return mainWindow.simConnected.load(); }), pass()});
    EXPECT_EQ(shownError(), c.error);
    EXPECT_EQ(scriptDone, c.error.empty());  // a refused simulator ends the thread by itself
    EXPECT_FALSE(stopRequest.stop.load());   // the run is not stopped by it
    // Holds for accepted rows too: by the time run() returns, the thread has taken the flag back.
    EXPECT_FALSE(mainWindow.simConnected.load());
    // The handle is shared state guarded by this mutex. The lock lasts to the end of the test
    // body, so nothing that needs the mutex may be added below.
    std::lock_guard lock(simCommandMutex);
    EXPECT_FALSE(simHandle);
}

// The dots and the unmatched bracket are part of the expected text, which is compared in full.
const std::string wrong5 = "78: wrong P3D version 'Lockheed Martin Prepar3D v5 (5.4.9.28482)' connects ... ?)";

// V6ByThePath and V6AgainstV5Configured have the same simulator and the same configured 5 and
// differ only in the folder: "P3D V6" in the path gets the simulator accepted, while a path
// without a version leaves the 5 to decide. The last argument turns each name into part of a test
// name, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Versions, ConnectionVersionTest,
    testing::Values(VersionCase{"V5Configured", simhost::SimVersion::V5, "", 5, ""},
                    VersionCase{"V6ByThePath", simhost::SimVersion::V6, "D:\\P3D V6\\", 5, ""},
                    VersionCase{"V6Configured", simhost::SimVersion::V6, "D:\\Sims\\", 6, ""},
                    VersionCase{"V5AgainstAV6Path", simhost::SimVersion::V5, "D:\\P3D v6\\", 6, wrong5},
                    VersionCase{"V5AgainstV6Configured", simhost::SimVersion::V5, "D:\\Sims\\", 6, wrong5},
                    VersionCase{"V6AgainstV5Configured", simhost::SimVersion::V6, "D:\\Sims\\", 5,
                                "78: wrong P3D version 'Lockheed Martin Prepar3D v6 (6.1.11.31613)' connects ... ?)"},
                    VersionCase{"V4", simhost::SimVersion::Wrong, "D:\\P3D v5\\", 5,
                                "78: wrong P3D version 'Lockheed Martin Prepar3D v4 (4.5.14.34698)' connects ... ?)"},
                    VersionCase{"Msfs", simhost::SimVersion::Msfs, "D:\\P3D v5\\", 5,
                                "78: KittyHawk, (MSFS) not being P3D connects ... ?"},
                    VersionCase{"VersionMismatch", simhost::SimVersion::Mismatch, "", 5,
                                "95: SimConnect Version Mismatch, dwIndex: 1"}),
    [](const testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

TEST_F(ConnectionThreadTest, SimEventsAndQuitDriveSimRunningTheThreadStaysAndTheLostLinkEndsTheRun) {
    simhost::Scenario scenario;
    // Times are in simulated seconds at 30 frames each. The script below steps 15, 15 and 30
    // frames, which reaches 0.5, 1.0 and 2.0, so each group of frames sets off one event.
    scenario.events = {script(0.5, simhost::ScriptKind::Pause), script(1.0, simhost::ScriptKind::Unpause),
                       script(2.0, simhost::ScriptKind::Quit)};
    makeSim(scenario);
    std::vector<bool> seen;
    const auto note = [&] { seen.push_back(simRunning.load()); };
    // A pass follows each group of frames because the flag changes only when the thread has
    // dispatched the event. The two passes at the end give it time to notice the lost link.
    run({connected(), pass(), act(note), frames(15), pass(), act(note), frames(15), pass(), act(note), frames(30),
         pass(), act(note), pass(), pass()});
    // Running at first, false after the pause, true after the unpause, false after the quit.
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false}));
    EXPECT_TRUE(scriptDone);  // QUIT did not end the thread
    // The simulator went away after its QUIT: the lost link ends the run for a restart, as a
    // failed request would, since no-flight passes make no request that could find it gone.
    EXPECT_TRUE(stopRequest.stop.load());
    EXPECT_EQ(gf_stopSnapshot().reason, exit_reason::simConnectError);
    EXPECT_EQ(gf_stopSnapshot().restartDelaySeconds, 9);
}

TEST_F(ConnectionThreadTest, ACreatedLiveAircraftIsReleasedFrozenAndReported) {
    makeSim();
    auto steps = createAndScan({creation(0x4B1234, "KLM123")}, [this] { return !posted.empty(); });
    steps.push_back(frames(1));  // the freezes go with the next frame
    steps.push_back(pass());
    run(steps);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, SimMessageType::liveCreated);
    // Object 1 is the user's aircraft, so the first one created is 2.
    EXPECT_EQ(posted[0].objectId, 2u);
    EXPECT_EQ(posted[0].id, 0x4B1234u);
    EXPECT_NEAR(posted[0].value2, 1500.0, 1.0);  // the stand-in's ground is at 0 ft
    EXPECT_TRUE(pendingCreations.empty());

    std::vector<std::pair<CallKind, std::uint32_t>> afterCreate;
    bool created = false;
    // Walks the whole journal instead of using of(), which returns one kind at a time and would
    // lose the order between the release and the events.
    for (const auto& call : journal->calls) {
        if (call.kind == CallKind::AICreateNonATCAircraft) created = true;
        if (!created || call.objectId != 2) continue;
        if (call.kind == CallKind::AIReleaseControl) afterCreate.emplace_back(call.kind, call.requestId);
        // Event and value are packed into one number to fit the pair: event 215 with value 1
        // becomes 2151.
        if (call.kind == CallKind::TransmitClientEvent)
            afterCreate.emplace_back(call.kind, call.eventId * 10 + call.value);
    }
    // The order counts: control is released first, with request 103, and only then are position,
    // altitude and attitude frozen by events 215, 216 and 217, each with value 1.
    EXPECT_EQ(afterCreate, (std::vector<std::pair<CallKind, std::uint32_t>>{{CallKind::AIReleaseControl, 103},
                                                                            {CallKind::TransmitClientEvent, 2151},
                                                                            {CallKind::TransmitClientEvent, 2161},
                                                                            {CallKind::TransmitClientEvent, 2171}}));
}

TEST_F(ConnectionThreadTest, AStaticAircraftIsReportedAsStaticCreated) {
    makeSim();
    // The request has the same title and position as the live one; only the id and the callsign
    // differ, and the id 17 is far below the live 0x4B1234.
    run(createAndScan({creation(17, "STA17")}, [this] { return !posted.empty(); }));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, SimMessageType::staticCreated);
    EXPECT_EQ(posted[0].id, 17u);
    // Zero, although creation() asks for an altitude of 1500 feet: the height that a live aircraft
    // reports here is not passed on for a static one.
    EXPECT_EQ(posted[0].value2, 0.0);
}

TEST_F(ConnectionThreadTest, CreationsWithTailNumbersTheSimulatorCutAreStillBound) {
    makeSim();  // the stand-in keeps twelve characters, as the simulator does
    run(createAndScan(
        {creation(0x4B0001, "TWK-EZY-1234A"), creation(0x4B0002, "TWK-EZY-1234B"), creation(0x4B0003, "DLH4")},
        [this] { return posted.size() == 3; }));
    ASSERT_EQ(posted.size(), 3u);
    // Keyed by the id of the request, so the check does not depend on the order in which the
    // messages were posted.
    std::map<std::uint32_t, std::uint32_t> objectOf;
    for (const auto& m : posted) {
        EXPECT_EQ(m.type, SimMessageType::liveCreated);
        objectOf[m.id] = m.objectId;
    }
    // Both cut to "TWK-EZY-1234": bound in creation order.
    EXPECT_EQ(objectOf, (std::map<std::uint32_t, std::uint32_t>{{0x4B0001, 2}, {0x4B0002, 3}, {0x4B0003, 4}}));
    EXPECT_TRUE(pendingCreations.empty());
}

TEST_F(ConnectionThreadTest, AnotherClientsShortAtcIdIsForeignAndOurCreationStillBinds) {
    makeSim();
    simconnect::Handle other;
    auto steps = connectedAsUser();
    // "KL" is also the beginning of our "KLM1234". Matching by prefix alone, as cut tail numbers
    // might suggest, would bind our creation to object 2.
    steps.push_back(otherClientCreates(other, "KL"));  // it appears first, while ours waits
    steps.push_back(act([] { gf_queueAiCreation(creation(0x4B1234, "KLM1234")); }));
    steps.push_back(frames(1));
    steps.push_back(pass());
    steps.push_back(act([] { EXPECT_TRUE(requestAircraftInRange()); }));
    steps.push_back(pass());
    steps.push_back(until([this] { return !posted.empty(); }));
    std::map<std::uint32_t, bool> released;
    // Taken as the last step, while the connection is still open, so that nothing the thread does
    // on closing can show in the result.
    steps.push_back(act([&] {
        sim->inspect([&](simhost::SimWorld& world) {
            for (const auto& [id, object] : world.objects) released[id] = object.released;
        });
    }));
    run(steps);
    simconnect::Close(other);
    // The other client's aircraft is left to the simulator.
    EXPECT_EQ(released, (std::map<std::uint32_t, bool>{{1, false}, {2, false}, {3, true}}));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, SimMessageType::liveCreated);
    EXPECT_EQ(posted[0].id, 0x4B1234u);
    EXPECT_EQ(posted[0].objectId, 3u) << "ours, not the other client's object 2";
    EXPECT_EQ(countLinesStarting("just spawned, but not by Tarnwick_P3D, oid: 2, callsign 'KL',"), 1u);
    EXPECT_EQ(countLinesStarting("just spawned, but not by Tarnwick_P3D, oid: 3"), 0u);
}

TEST_F(ConnectionThreadTest, AnObjectOfAnotherClientIsLoggedOnceAndThenTreatedAsKnown) {
    makeSim();
    simconnect::Handle other;
    auto steps = connectedAsUser();
    steps.push_back(otherClientCreates(other, "HBXYZ"));
    steps.push_back(pass());
    // The first reply makes object 2 known and logs it but posts nothing; only the second scan
    // below leads to a message.
    steps.push_back(act([] { requestAircraftInRange(); }));
    steps.push_back(pass());
    steps.push_back(act([] { requestAircraftInRange(); }));
    steps.push_back(pass());
    run(steps);
    simconnect::Close(other);
    // The second reply is a ground state of a known object.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, SimMessageType::groundState);
    EXPECT_EQ(posted[0].objectId, 2u);
    EXPECT_EQ(posted[0].id, 1u);
    // The text stops before the height, whose value is not under test.
    EXPECT_EQ(countLinesStarting("just spawned, but not by Tarnwick_P3D, oid: 2, callsign 'HBXYZ', altaboveGnd:"), 1u);
}

TEST_F(ConnectionThreadTest, ARefusedCreationIsReportedAsFailedAndARemovalAsRemoved) {
    simhost::Scenario scenario;
    scenario.refusedTitles = {"Broken Livery"};
    makeSim(scenario);
    auto steps = connectedAsUser();
    steps.push_back(act([] {
        gf_queueAiCreation(creation(0x4B0001, "GOOD1"));
        // Both requests are queued in one step, so a single frame sends them. Only the second has
        // a title that the scenario refuses.
        gf_queueAiCreation(creation(0x4B0002, "BAD2", "Broken Livery"));
    }));
    steps.push_back(frames(1));
    steps.push_back(pass());
    steps.push_back(until([this] { return !posted.empty(); }));
    // Object 2 is the good aircraft, as the refused one never got an object.
    steps.push_back(act([] { gf_queueRemoval(2); }));
    steps.push_back(frames(1));
    steps.push_back(pass());
    steps.push_back(until([this] { return posted.size() == 2; }));
    run(steps);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].type, SimMessageType::creationFailed);
    EXPECT_EQ(posted[0].id, 0x4B0002u);
    EXPECT_EQ(posted[0].objectId, 0u);
    EXPECT_EQ(posted[1].type, SimMessageType::objectRemoved);
    EXPECT_EQ(posted[1].objectId, 2u);
    ASSERT_EQ(pendingCreations.size(), 1u);  // the good one waits for its scan
    EXPECT_EQ(pendingCreations[0].callsign, "GOOD1");
}

TEST_F(ConnectionThreadTest, AnEmptyAtcModelEndsOnlyTheThreadWithError71) {
    simhost::Scenario scenario;
    scenario.atcModel = "";
    makeSim(scenario);
    // The passes at the end are spare: the thread has to end before they are used up, or
    // scriptDone would be true.
    run({connected(), act([] { gf_requestUserTitleAndModel(); }), frames(1), pass(), pass()});
    EXPECT_FALSE(scriptDone);
    EXPECT_EQ(shownError(), "71: atc_model= in [General] section of your aircraft.cfg is empty or missing");
    EXPECT_FALSE(stopRequest.stop.load());
    // The run ends at its next request, which finds no connection.
    UserAircraftState state;
    gf_requestUserPosition(state);
    EXPECT_EQ(gf_stopSnapshot().reason, exit_reason::simConnectError);
}

TEST_F(ConnectionThreadTest, AConfiguredVersionBelowFiveEndsOnlyTheThreadWithError77) {
    makeSim();
    settings::P3D_VERSION.value.store(4);
    run({connected()});
    EXPECT_FALSE(scriptDone);
    EXPECT_EQ(shownError(),
              "77: P3D install path does not contain v5 or v6. Use hidden parameter P3D_VERSION, set it to 5 or 6.");
    EXPECT_TRUE(traceOf("open").empty());
    EXPECT_FALSE(stopRequest.stop.load());
}

TEST_F(ConnectionThreadTest, AnyOtherFailureInAHandlerEndsTheRunAsSimWasClosed) {
    makeSim();
    // Takes the place of the fixture's poster, so nothing is collected in posted here; the
    // exception is thrown inside the thread's own handling of a message.
    gf_setSimMessagePoster([](const SimMessage&) { throw std::runtime_error("queue broken"); });
    simconnect::Handle other;
    auto steps = connectedAsUser();
    steps.push_back(otherClientCreates(other, "HBXYZ"));
    steps.push_back(act([&] { simconnect::AIRemoveObject(other, 2, 2); }));  // its ObjectRemoved reaches the poster
    steps.push_back(pass());
    steps.push_back(pass());
    run(steps);
    simconnect::Close(other);
    EXPECT_FALSE(scriptDone);
    EXPECT_EQ(shownError(), "queue broken");
    EXPECT_FALSE(simRunning.load());
    EXPECT_EQ(gf_stopSnapshot().reason, exit_reason::simWasClosed);
    EXPECT_EQ(gf_stopSnapshot().restartDelaySeconds, 0);
    const auto log = logLines();
    EXPECT_EQ(
        std::count_if(log.begin(), log.end(),
                      [](const std::string& line) {
                          // Only the end is compared, because other text comes before it on the
                          // line.
                          return line.ends_with(" Flight Simulator no longer connected, Tarnwick_P3D will stop ...");
                      }),
        1);
    std::lock_guard lock(simCommandMutex);
    EXPECT_FALSE(simHandle);
}

TEST_F(ConnectionThreadTest, AnEventThatEndsTheFlightStopsTheRunOnceWithNewFlight) {
    simhost::Scenario scenario;
    // Both times lie within the 15 frames stepped below, which reach 0.5 seconds, so the two
    // events are raised in a single step and the second arrives although the first already ends
    // the flight.
    scenario.events = {script(0.2, simhost::ScriptKind::FlightLoaded), script(0.4, simhost::ScriptKind::FlightLoaded)};
    scenario.events[0].asFileName = false;  // the plain event form
    scenario.events[1].fileName = "x.fxml";
    makeSim(scenario);
    run({connected(), frames(15), pass(), pass()});
    EXPECT_EQ(gf_stopSnapshot().reason, exit_reason::newFlight);
    EXPECT_EQ(gf_stopSnapshot().restartDelaySeconds, 30);
    const auto log = logLines();
    EXPECT_EQ(countLines(log, "SimConnect: flight loaded event"), 1u);
    EXPECT_EQ(countLines(log, "==> SimConnect: New file event"), 1u);
}

}  // namespace
