// Run control: stop and closing requests, the reason texts, the closing for every reason with its
// waits in virtual time, the restart countdown, the production exit and the run reset.
#include "app/run_control.h"

#include "app/run_closing.h"
#include "app_fixture.h"
#include "foundation/parameter_file.h"
#include "foundation/shell_state/run_flags.h"
#include "foundation/shell_state/window_display.h"
#include "foundation/shell_state/window_messages.h"
#include "foundation/traffic_time.h"
#include "platform/simconnect/transport.h"
#include "realtraffic/qnh_reader.h"
#include "realtraffic/tcp_server.h"
#include "realtraffic/traffic_reader.h"
#include "realtraffic/udp_receiver.h"
#include "simlink/command_queues.h"
#include "simlink/connection_thread.h"
#include "simlink/link_state.h"
#include "simlink/user_aircraft.h"
#include "support/case_name.h"
#include "traffic/flight_plans.h"

#include <gmock/gmock.h>
#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <ostream>
#include <set>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

namespace {

using app_testing::AppTest;
using app_testing::storedValue;
using app_testing::VirtualClock;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// A run is ended by filing a reason and a restart delay, then by a closing that saves, waits and
// posts one final window message, and a reset that prepares the next run. The tests follow that
// path: request sequences and races first, then the closing for each reason, then the reset. A
// stop request and a close request share one state, in which the first reason wins and a close
// additionally marks the program as closing. That mark turns a restart into an ending. Waits run
// on a virtual clock whose hook is called at each sleep, so a test can act at an exact second and
// check the total time.
struct Stop {
    ExitReason reason;
    std::int32_t delay;
    bool expectFirst;
};
// Carries no data: a close has no reason or delay of its own to choose.
struct Close {};
using Request = std::variant<Stop, Close>;

// The requests are filed in order; the last three fields are the state expected after all of them.
struct RequestCase {
    const char* name;
    std::vector<Request> requests;
    ExitReason reason;
    std::int32_t delay;
    bool closing;
};

class RunControlTest : public AppTest {};

void PrintTo(const RequestCase& c, std::ostream* out) { *out << c.name; }

class RequestSequence : public AppTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(RequestSequence, LeavesTheFirstReasonAndDelay) {
    const RequestCase& c = GetParam();
    // Replays the list on one thread. get_if gives null for a Close, which selects the other
    // branch; for a Stop the return value must tell whether it was the first request.
    for (const auto& request : c.requests) {
        if (const auto* stop = std::get_if<Stop>(&request))
            EXPECT_EQ(gf_requestStop(stop->reason, stop->delay), stop->expectFirst);
        else
            gf_requestClose();
    }
    // Holds for every row, because each has at least one request and either kind raises the flag.
    EXPECT_TRUE(stopRequest.stop.load());
    EXPECT_EQ(gf_stopSnapshot().reason, c.reason);
    EXPECT_EQ(gf_stopSnapshot().restartDelaySeconds, c.delay);
    EXPECT_EQ(programClosing.load(), c.closing);
}

// Reason 0 means not yet set, so a close after Stop{0, 3} still puts its own reason 4 in but
// leaves the delay at 3. After Stop{2, 30} the close finds a real reason and changes neither. A
// stop that comes after a close is refused, whatever it carries.
INSTANTIATE_TEST_SUITE_P(
    Table, RequestSequence,
    ::testing::Values(
        RequestCase{"one stop", {Stop{6, 15, true}}, 6, 15, false},
        RequestCase{"a second stop changes nothing", {Stop{6, 15, true}, Stop{5, 9, false}}, 6, 15, false},
        RequestCase{"a close after a stop keeps its reason and delay", {Stop{2, 30, true}, Close{}}, 2, 30, true},
        RequestCase{
            "a close first sets USER CLOSED SIM and keeps the old delay", {Close{}, Stop{5, 9, false}}, 4, 0, true},
        RequestCase{"two closes", {Close{}, Close{}}, 4, 0, true},
        RequestCase{"a stop with reason 0 is still the first", {Stop{0, 3, true}, Close{}}, 4, 3, true}),
    testing_support::CaseNameOf{});

// Stoppers file reason r with delay 10 r, closers the closing request; watchers read the request
// whenever they see the flag. Exactly one stopper wins unless a closer came first, and nobody
// ever reads a reason without its own delay.
TEST_F(RunControlTest, ManyThreadsRaceAndOneRequesterWins) {
    for (int round = 0; round < 50; ++round) {
        // Must bring the delay back to 0 as well, because a round won by a closer expects 0 below
        // and a close leaves the old delay standing.
        gf_resetRunControl();
        // Holds the threads back until all twelve exist, so that they really compete.
        std::atomic<bool> go{false};
        std::atomic<int> winners{0};
        std::atomic<ExitReason> winnerReason{-1};
        std::atomic<int> torn{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 12; ++t) {
            threads.emplace_back([&, t] {
                while (!go.load()) std::this_thread::yield();
                // Of the threads 0 to 11, numbers 5 and 11 close, 4 and 10 watch, and the other
                // eight file stops.
                if (t % 6 == 5) {
                    gf_requestClose();
                } else if (t % 6 == 4) {
                    while (!stopRequest.stop.load()) std::this_thread::yield();
                    const StopSnapshot seen = gf_stopSnapshot();
                    // A stopper with reason 4 brings delay 40, so reason 4 with delay 0 can come
                    // only from a closer.
                    const bool closeFirst = seen.reason == exit_reason::userClosedSim && seen.restartDelaySeconds == 0;
                    // Reason 3 with delay 50, for example, would mix two requests and counts as
                    // torn.
                    if (!closeFirst && seen.restartDelaySeconds != seen.reason * 10) ++torn;
                } else {
                    // Gives 1 to 8 and never 0, so a winning stop always leaves a real reason that
                    // a later close may not replace. Adding the round shifts which thread brings
                    // which reason.
                    const ExitReason reason = 1 + (t + round) % 8;
                    if (gf_requestStop(reason, reason * 10)) {
                        ++winners;
                        winnerReason.store(reason);
                    }
                }
            });
        }
        go.store(true);
        // After the joins nothing writes any more, so the winner's reason, stored after the
        // request itself, can be compared.
        for (auto& thread : threads) thread.join();
        const StopSnapshot final = gf_stopSnapshot();
        EXPECT_EQ(torn.load(), 0);
        // No winner at all is a valid outcome: it means that a closer was ahead of all the
        // stoppers.
        EXPECT_LE(winners.load(), 1);
        if (winners.load() == 1) {
            EXPECT_EQ(final.reason, winnerReason.load());
            EXPECT_EQ(final.restartDelaySeconds, final.reason * 10);
        } else {
            EXPECT_EQ(final.reason, exit_reason::userClosedSim);
            EXPECT_EQ(final.restartDelaySeconds, 0);
        }
        // The two closers run in every round, so the mark is set even when a stopper won the
        // reason.
        EXPECT_TRUE(programClosing.load());
    }
}

TEST_F(RunControlTest, EveryReasonHasItsTextAndOthersFail) {
    const std::vector<std::string_view> texts = {"NOT YET SET",  "SIM WAS CLOSED",  "NEW FLIGHT",
                                                 "NEW SETTINGS", "USER CLOSED SIM", "SIMCONNECT ERROR",
                                                 "READER ERROR", "SYSTEM ERROR",    "NEW VERSION"};
    // The position in the list is the code, so a text inserted in the middle would shift all those
    // after it.
    for (ExitReason code = 0; code <= 8; ++code) EXPECT_EQ(gf_exitReasonText(code), texts[code]);
    // One step beyond either end, to show that a wrong code throws instead of reading outside the
    // table.
    EXPECT_THROW(gf_exitReasonText(9), std::out_of_range);
    EXPECT_THROW(gf_exitReasonText(-1), std::out_of_range);
}

TEST_F(RunControlTest, ReaderErrorShowsALoggedNoticeAndRestartsAfter15Seconds) {
    gf_stopOnReaderError("Traffic Reader", "recv failed");
    EXPECT_EQ(gf_messageLineCopy().notice, "The Traffic Reader has stopped with error: recv failed");
    EXPECT_EQ(gf_stopSnapshot().reason, exit_reason::readerError);
    EXPECT_EQ(gf_stopSnapshot().restartDelaySeconds, 15);
    // ElementsAre demands exactly this one line, so the notice is logged once and nothing else
    // with it.
    EXPECT_THAT(logLines(), ElementsAre("The Traffic Reader has stopped with error: recv failed"));
}

// What is filed and what has to follow: the last window message, whether the restart flag is set,
// and whether the two scan settings are switched off in the file.
struct ClosingCase {
    ExitReason reason;
    std::int32_t delay;
    ui::MessageId posted;
    bool restart;
    bool scansOff;
};

class ClosingTest : public AppTest {
protected:
    void prepareStoredSettings() {
        settings::DESTINATION.setAndSave("EDDF");
        settings::BLOCK_CALLSIGN.setAndSave("DLH123");
        settings::SCAN_LIVERIES.value = true;
        settings::SCAN_LIVERIES.save();
        settings::SCAN_AIRPORTS.value = true;
        settings::SCAN_AIRPORTS.save();
        // Shows that saving works at all; without it, the empty values expected after the closing
        // might never have been anything else.
        ASSERT_EQ(storedValue("DESTINATION"), "EDDF");
    }
    // Sleeping moves this clock forward without real waiting, so a fifteen-second countdown takes
    // no noticeable time.
    VirtualClock clock_;
};

void PrintTo(const ClosingCase& c, std::ostream* out) { *out << gf_exitReasonText(c.reason); }

class ClosingByReason : public ClosingTest, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(ClosingByReason, EndsOrRestartsAsItShould) {
    const ClosingCase& c = GetParam();
    prepareStoredSettings();
    // Posts made during the setup are left out of the checks by counting from here.
    const std::size_t postsBefore = window_.posted().size();
    // Reason 0 stands for a closing without any request. Filing it would raise the stop flag,
    // which this case expects to stay down.
    if (c.reason != 0) gf_requestStop(c.reason, c.delay);
    // The SYSTEM ERROR wait ends when the user closes the window, here after two seconds.
    if (c.reason == exit_reason::systemError) {
        gf_showError("7: something failed");
        clock_.onSleep = [](VirtualClock& clock) {
            // The closing checks for the user's close after each half second, so the wait ends
            // exactly at 2.5 seconds.
            if (clock.seconds() >= 2.5) gf_requestClose();
        };
    }

    gf_closingDown(clock_.clock());

    const auto posted = window_.posted();
    ASSERT_GT(posted.size(), postsBefore);
    EXPECT_EQ(posted.back().id, c.posted);
    // Everything before the last post may only refresh the message line. The message that ends or
    // restarts the program is therefore posted once, and last.
    for (std::size_t i = postsBefore; i + 1 < posted.size(); ++i) EXPECT_EQ(posted[i].id, WM_APP_MESSAGE_LINE);
    EXPECT_EQ(isRestart.load(), c.restart);
    // The destination and the blocked callsign belong to one run and are emptied for every reason,
    // an ending as well as a restart.
    EXPECT_EQ(storedValue("DESTINATION"), "");
    EXPECT_EQ(storedValue("BLOCK_CALLSIGN"), "");
    EXPECT_EQ(settings::DESTINATION.value.load(), "");
    // Only reasons 5 and 6 switch the scans off. Reason 3 also restarts but keeps them, so this
    // does not follow from the restart alone.
    const std::string scans = c.scansOff ? "false" : "true";
    EXPECT_EQ(storedValue("SCAN_LIVERIES"), scans);
    EXPECT_EQ(storedValue("SCAN_AIRPORTS"), scans);
    // A restart starts the next run afresh; an ending leaves the request for the window.
    EXPECT_EQ(stopRequest.stop.load(), !c.restart && c.reason != 0);
    if (c.restart) {
        EXPECT_EQ(gf_stopSnapshot().reason, exit_reason::notYetSet);
    }
    EXPECT_EQ(programExitCode.load(), 0);
    // Every closing begins with half a second. A new flight adds ten seconds for its notice and
    // ignores its delay of 30; a restart adds its delay, so reason 6 gives 0.5 + 15 = 15.5. The
    // other endings add nothing.
    const double expectedSeconds = c.reason == exit_reason::newFlight     ? 10.5
                                   : c.reason == exit_reason::systemError ? 2.5
                                   : c.restart                            ? 0.5 + c.delay
                                                                          : 0.5;
    EXPECT_DOUBLE_EQ(clock_.seconds(), expectedSeconds);
    const auto log = logLines();
    EXPECT_THAT(log, Contains("Exiting: " + std::string(gf_exitReasonText(c.reason))));
    const std::string newFlightNotice = "New flight detected, Tarnwick_P3D will close, please restart manually ...";
    if (c.reason == exit_reason::newFlight)
        EXPECT_THAT(log, Contains(newFlightNotice));
    else
        EXPECT_THAT(log, Not(Contains(newFlightNotice)));
    if (c.restart)
        EXPECT_THAT(log, Contains("Prepare for a restart ..."));
    else
        EXPECT_THAT(log, Not(Contains("Prepare for a restart ...")));
}

INSTANTIATE_TEST_SUITE_P(Reasons, ClosingByReason,
                         ::testing::Values(ClosingCase{0, 0, WM_APP_END_PROGRAM, false, false},
                                           ClosingCase{1, 0, WM_APP_END_PROGRAM, false, false},
                                           ClosingCase{2, 30, WM_APP_END_PROGRAM, false, false},
                                           ClosingCase{3, 2, WM_APP_START_RUN, true, false},
                                           ClosingCase{4, 0, WM_APP_END_PROGRAM, false, false},
                                           ClosingCase{5, 9, WM_APP_START_RUN, true, true},
                                           ClosingCase{6, 15, WM_APP_START_RUN, true, true},
                                           ClosingCase{7, 0, WM_APP_END_PROGRAM, false, false},
                                           ClosingCase{8, 0, WM_APP_END_PROGRAM, false, false}),
                         [](const auto& info) {
                             // The reason texts contain spaces, which GoogleTest does not allow in
                             // a test name, so they are converted first.
                             return testing_support::caseName(gf_exitReasonText(info.param.reason));
                         });

TEST_F(ClosingTest, CountdownShowsEachSecondAndLogsItsFrame) {
    gf_requestStop(exit_reason::newSettings, 2);
    std::vector<std::pair<double, std::string>> shown;
    // The hook sees the time after the sleep together with the notice that stood during it, hence
    // 1.5 beside "2 seconds".
    clock_.onSleep = [&](VirtualClock& clock) { shown.emplace_back(clock.seconds(), gf_messageLineCopy().notice); };

    gf_closingDown(clock_.clock());

    // Each sleep ends one second after the notice was set, whose text the sleep saw.
    EXPECT_THAT(shown, ElementsAre(std::pair<double, std::string>{0.5, ""},
                                   std::pair<double, std::string>{1.5, "Restarting after 2 seconds"},
                                   std::pair<double, std::string>{2.5, "Restarting after 1 second"}));
    const auto log = logLines();
    const auto start = std::find(log.begin(), log.end(), "Restarting after 2 seconds");
    ASSERT_NE(start, log.end());
    // Makes sure that the two lines after the first one exist before the iterator is moved on to
    // them.
    ASSERT_GE(log.end() - start, 3);
    EXPECT_EQ(*(start + 1), std::string(48, '-'));
    EXPECT_EQ(*(start + 2), "Restart countdown finished");
    // The log gets just the first count and the closing frame; the seconds in between appear on
    // the message line alone.
    EXPECT_THAT(log, Not(Contains("Restarting after 1 second")));
    EXPECT_EQ(window_.posted().back().id, WM_APP_START_RUN);
}

TEST_F(ClosingTest, SystemErrorWaitsForTheCloseAndKeepsTheError) {
    gf_showError("41: Tarnwick_P3D must be run from the docs folder!");
    gf_requestStop(exit_reason::systemError, 0);
    int waitsBeforeClose = 0;
    clock_.onSleep = [&](VirtualClock& clock) {
        // The opening half second is not counted, because the comparison is false at 0.5. The
        // counted waits end at 1.0, 1.5 and so on, and the sixth, at 3.5, files the close.
        if (clock.seconds() > 0.5 && ++waitsBeforeClose == 6) gf_requestClose();
    };

    gf_closingDown(clock_.clock());

    EXPECT_DOUBLE_EQ(clock_.seconds(), 0.5 + 6 * 0.5);
    EXPECT_EQ(gf_messageLineCopy().error, "41: Tarnwick_P3D must be run from the docs folder!");
    // The close that ends the wait does not turn the reason into a user close, and the error text
    // stays on the line.
    EXPECT_EQ(gf_stopSnapshot().reason, exit_reason::systemError);
    EXPECT_THAT(logLines(), Contains("User closed Tarnwick_P3D"));
    EXPECT_EQ(window_.posted().back().id, WM_APP_END_PROGRAM);
    EXPECT_FALSE(isRestart.load());
}

TEST_F(ClosingTest, ProductionFailureExitsWithOneWithoutWaiting) {
    productionMode.store(true);
    gf_showError("reading data files failed!");
    gf_requestStop(exit_reason::systemError, 0);
    clock_.sleepLimit = 5;  // nobody closes the window of an unattended run

    gf_closingDown(clock_.clock());

    EXPECT_EQ(programExitCode.load(), 1);
    // Only the opening half second passes: the wait for the user's close, which the test above
    // measures, is left out in production mode.
    EXPECT_DOUBLE_EQ(clock_.seconds(), 0.5);
    EXPECT_EQ(window_.posted().back().id, WM_APP_END_PROGRAM);
    EXPECT_THAT(logLines(), Contains("==> production run failed, exit code 1"));
}

TEST_F(ClosingTest, ProductionExitClosesWithCodeZeroOnlyInProductionMode) {
    // Outside production mode the call changes nothing, neither the stop request nor the closing
    // mark.
    gf_productionExit();
    EXPECT_FALSE(stopRequest.stop.load());
    EXPECT_FALSE(programClosing.load());

    productionMode.store(true);
    // Planted so that the 0 checked below has to be written by the production exit.
    programExitCode.store(7);
    gf_productionExit();
    EXPECT_EQ(programExitCode.load(), 0);
    EXPECT_TRUE(programClosing.load());
    // A successful production run ends as if the user had closed the window, so the closing
    // afterwards neither restarts nor waits, and leaves the exit code at 0.
    EXPECT_EQ(gf_stopSnapshot().reason, exit_reason::userClosedSim);
    EXPECT_THAT(logLines(), ElementsAre("production"));

    gf_closingDown(clock_.clock());
    EXPECT_EQ(programExitCode.load(), 0);
    EXPECT_EQ(window_.posted().back().id, WM_APP_END_PROGRAM);
}

TEST_F(ClosingTest, WindowClosedDuringTheCountdownEndsTheProgram) {
    gf_requestStop(exit_reason::readerError, 15);
    clock_.onSleep = [](VirtualClock& clock) {
        // The sleeps end at 0.5, 1.5, 2.5 and 3.5, so the close falls in the third second of a
        // fifteen-second countdown.
        if (clock.seconds() >= 3.5) gf_requestClose();
    };

    gf_closingDown(clock_.clock());

    // Ends at 3.5 and not at 15.5: the countdown looks for the close after each second.
    EXPECT_DOUBLE_EQ(clock_.seconds(), 3.5);
    EXPECT_EQ(window_.posted().back().id, WM_APP_END_PROGRAM);
    EXPECT_FALSE(isRestart.load());
    EXPECT_TRUE(programClosing.load());
    const auto log = logLines();
    EXPECT_THAT(log, Contains("Restart cancelled: the window was closed"));
    EXPECT_THAT(log, Not(Contains("Restart countdown finished")));
}

TEST_F(ClosingTest, WindowClosedBeforeARestartingClosingEndsTheProgram) {
    gf_requestStop(exit_reason::simConnectError, 9);
    gf_requestClose();

    gf_closingDown(clock_.clock());

    // The first reason is kept, so the reason alone would still call for a restart; it is the
    // closing mark that prevents it.
    EXPECT_EQ(gf_stopSnapshot().reason, exit_reason::simConnectError);
    // The countdown of nine seconds is not even begun.
    EXPECT_DOUBLE_EQ(clock_.seconds(), 0.5);
    EXPECT_EQ(window_.posted().back().id, WM_APP_END_PROGRAM);
    EXPECT_FALSE(isRestart.load());
}

TEST_F(ClosingTest, FlightPlanFolderIsRemoved) {
    // write() takes a path relative to the scratch folder, so the full folder path is made
    // relative first.
    folder_.write(gf_flightPlanFolder().lexically_relative(folder_.path()) / "DLH123.pln", "plan");
    // Without this, the check for the folder's absence would pass even if the folder had never
    // been there.
    ASSERT_TRUE(std::filesystem::exists(gf_flightPlanFolder() / "DLH123.pln"));
    gf_requestStop(exit_reason::simWasClosed, 0);

    gf_closingDown(clock_.clock());

    EXPECT_FALSE(std::filesystem::exists(gf_flightPlanFolder()));
}

TEST_F(RunControlTest, ResetRunClearsTheRunButKeepsTheDelay) {
    // Everything below is set to a value that differs from its reset value, so each check needs
    // the reset to have acted. Most flags go back to false, but firstContactPending goes back to
    // true.
    gf_requestStop(exit_reason::readerError, 15);
    gf_showError("bad");
    gf_advanceMessageLineSeconds();
    trafficTime.store(1.7e9);
    useTrafficClock.store(true);
    firstContactPending.store(false);
    staticRefreshRequest.store(true);
    blockedCallsignChanged.store(true);

    EXPECT_TRUE(gf_resetRun());

    EXPECT_FALSE(stopRequest.stop.load());
    EXPECT_EQ(gf_stopSnapshot().reason, exit_reason::notYetSet);
    // The delay survives the reset, unlike the reason. The next request that is first replaces it,
    // while a close would leave it standing.
    EXPECT_EQ(gf_stopSnapshot().restartDelaySeconds, 15);
    EXPECT_FALSE(programClosing.load());
    const MessageLine line = gf_messageLineCopy();
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(line.seconds, 0);
    EXPECT_EQ(trafficTime.load(), 0.0);
    EXPECT_FALSE(useTrafficClock.load());
    EXPECT_TRUE(firstContactPending.load());
    EXPECT_FALSE(staticRefreshRequest.load());
    EXPECT_FALSE(blockedCallsignChanged.load());
}

TEST_F(RunControlTest, ResetRunKeepsACloseThatArrivedMeanwhile) {
    gf_requestStop(exit_reason::readerError, 15);
    gf_requestClose();
    // False tells the caller that no new run may start. The stop flag stays up with the closing
    // mark, so the user's close is not lost between two runs.
    EXPECT_FALSE(gf_resetRun());
    EXPECT_TRUE(programClosing.load());
    EXPECT_TRUE(stopRequest.stop.load());
}

// The ended run's readers, simulator link and window marks must not leak into the next run.
TEST_F(RunControlTest, ResetRunResetsTheRealTrafficAndSimulatorSides) {
    gf_requestStop(exit_reason::simConnectError, 9);
    // Raises the stop flags of both readers, which have to be down again for the next run.
    gf_stopReaders();
    trafficReader.datagramCount.store(40);
    qnhReader.datagramCount.store(7);
    trafficReader.lampLatch.store(false);
    qnhReader.lampLatch.store(false);
    // The pressure is planted in three places, and they reset differently: the reader's last value
    // and the current one go to 1013, the shown one to 0.
    qnhReader.lastQnh = 990;
    currentQnh.store(990);
    mainWindow.trafficReaderLamp.store(lampReceiving);
    mainWindow.qnhReaderLamp.store(lampIdle);
    mainWindow.realTrafficConnected.store(true);
    mainWindow.qnhShown.store(990);
    {
        // The block releases the mutex before the reset, which has to empty this same queue.
        std::lock_guard lock(trafficRecordMutex);
        incomingRecordQueue.push_back(TrafficRecord{});
    }
    // The setting says 6 and the running value 5, so the 6 expected afterwards shows that the
    // version is taken anew from the setting and not merely cleared.
    settings::P3D_VERSION.value.store(6);
    p3dMajorVersion.store(5);
    simRunning.store(true);
    simLinkFailed.store(true);
    simSecondTick.store(true);
    userObjectId.store(77);
    userOnGroundKnown.store(true);
    {
        std::lock_guard lock(simCommandMutex);
        simCommandQueues.events.push_back(EventCommand{77, 1, 0});
        simCommandQueues.removals.push_back(78);
        simCommandQueues.creations.push_back(AddRequest{});
        simCommandQueues.positionsA.push_back(PositionCommand{});
        // After the swap the position lies in the list that the simulator side points to, and both
        // pointers are exchanged. The reset has to empty both lists and also point the sides back
        // at A and B.
        gf_swapPositionSides(simCommandQueues);
    }
    pendingCreations.push_back(PendingCreation{1, 0x4B1234, "SWR123"});

    // A false return would mean that the reset had given way to a close, and none of the checks
    // below would apply.
    ASSERT_TRUE(gf_resetRun());

    EXPECT_FALSE(trafficReader.stop.load());
    EXPECT_FALSE(qnhReader.stop.load());
    EXPECT_EQ(trafficReader.datagramCount.load(), 0u);
    EXPECT_EQ(qnhReader.datagramCount.load(), 0u);
    EXPECT_TRUE(trafficReader.lampLatch.load());
    EXPECT_TRUE(qnhReader.lampLatch.load());
    EXPECT_EQ(qnhReader.lastQnh, 1013);
    EXPECT_EQ(currentQnh.load(), 1013);
    EXPECT_EQ(mainWindow.trafficReaderLamp.load(), lampStopped);
    EXPECT_EQ(mainWindow.qnhReaderLamp.load(), lampStopped);
    EXPECT_FALSE(mainWindow.realTrafficConnected.load());
    EXPECT_EQ(mainWindow.qnhShown.load(), 0);
    {
        std::lock_guard lock(trafficRecordMutex);
        EXPECT_TRUE(incomingRecordQueue.empty());
    }
    EXPECT_EQ(p3dMajorVersion.load(), 6);
    EXPECT_FALSE(simRunning.load());
    EXPECT_FALSE(simLinkFailed.load());
    EXPECT_FALSE(simSecondTick.load());
    EXPECT_EQ(userObjectId.load(), 0u);
    EXPECT_FALSE(userOnGroundKnown.load());
    {
        std::lock_guard lock(simCommandMutex);
        EXPECT_TRUE(simCommandQueues.events.empty());
        EXPECT_TRUE(simCommandQueues.removals.empty());
        EXPECT_TRUE(simCommandQueues.creations.empty());
        EXPECT_TRUE(simCommandQueues.positionsA.empty());
        EXPECT_TRUE(simCommandQueues.positionsB.empty());
        EXPECT_EQ(simCommandQueues.trafficSide, &simCommandQueues.positionsA);
        EXPECT_EQ(simCommandQueues.simSide, &simCommandQueues.positionsB);
    }
    EXPECT_TRUE(pendingCreations.empty());
}

// The connection thread of the ended run still owns the link's lists until it has gone: the
// reset waits for it (here it keeps retrying the open of a simulator that never answers).
TEST_F(RunControlTest, ResetRunWaitsForTheConnectionThreadToEnd) {
    simconnect::gf_setConnector(
        [](std::string_view, const simconnect::OpenCancelled&) { return std::unique_ptr<simconnect::Transport>(); });
    // No stop is filed in this test, so gf_resetRun() itself has to bring the thread to its end.
    gf_startSimClient();

    const bool reset = gf_resetRun();
    // A wait of zero does not give the thread more time; it only asks whether it has already gone.
    const bool ended = gf_waitForSimClientEnd(std::chrono::milliseconds(0));
    // The connector is global, so it is restored as soon as both results are in hand and before
    // they are judged.
    simconnect::gf_resetConnector();

    EXPECT_TRUE(reset);
    EXPECT_TRUE(ended);
    EXPECT_THAT(logLines(), Not(Contains(::testing::HasSubstr("did not end"))));
}

// Both the closing request and the closing itself shut RealTraffic's server, so that a worker
// waiting for RealTraffic wakes and a connected RealTraffic hears the goodbye.
class ServerShutBy : public ClosingTest, public ::testing::WithParamInterface<bool> {
protected:
    // The server is global too. Resetting it in the destructor also covers a test that stops at a
    // failed ASSERT.
    ~ServerShutBy() override { gf_resetRealTrafficServer(); }
};

TEST_P(ServerShutBy, TheClosingRequestOrTheClosing) {
    // Port 0 lets the system choose a free port, so test runs side by side do not collide.
    startServer("0");
    // The listener has to exist first, otherwise the null expected at the end would prove nothing.
    ASSERT_NE(realTrafficServer.listener, nullptr);
    if (GetParam()) {
        gf_requestClose();
    } else {
        // This reason has no countdown and no wait for the user, so the closing finishes after its
        // first half second. The closing mark is not set on this path.
        gf_requestStop(exit_reason::simWasClosed, 0);
        gf_closingDown(clock_.clock());
    }
    // The listener is guarded by this mutex, so it is taken for reading as well.
    std::lock_guard lock(realTrafficServer.mutex);
    EXPECT_EQ(realTrafficServer.listener, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Both, ServerShutBy, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ClosingRequest" : "Closing"; });

}  // namespace
