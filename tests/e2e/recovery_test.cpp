// A run recovers from losing its peers: the simulator quits mid-run and comes back, RealTraffic
// stops sending and starts again; the run goes on with new aircraft each time.
#include "e2e_run.h"

#include <gmock/gmock.h>

namespace {

using namespace e2e;
using ::testing::HasSubstr;
using tracesummary::RunTrace;

bool lf_airborneLeft(const RunTrace& t) {
    return std::any_of(t.objects.begin(), t.objects.end(), [](const auto& entry) {
        const tracesummary::TracedObject& o = entry.second;
        return !o.removedAt && !o.poses.empty() && !o.poses.back().onGround;
    });
}

std::size_t lf_createdSince(const RunTrace& t, double since) {
    return static_cast<std::size_t>(
        std::count_if(t.objects.begin(), t.objects.end(), [&](const auto& o) { return o.second.createdAt > since; }));
}

TEST_F(DemoRunTest, ASimulatorQuitAndARealTrafficLossMidRunRecover) {
    startSimulator("sim1", nlohmann::json::array({{{"at", 150.0}, {"kind", "quit"}}}));
    startProgram();
    const auto feedStart = std::chrono::steady_clock::now();
    startFeed("feed1", 900.0);
    ASSERT_TRUE(waitForTrace(
        "sim1", [](const RunTrace& t) { return t.objects.size() >= 5; }, 90s));

    // The simulator quits: the run ends for a restart and waits for it to come back.
    EXPECT_TRUE(platform::gf_waitProcess(*simulator_, 90000).has_value()) << "the stand-in did not quit";
    ASSERT_TRUE(
        testing_support::waitUntil([&] { return log().find("Restarting after 9 seconds") != std::string::npos; }, 60s));
    startSimulator("sim2", nlohmann::json::array(), simPort_);
    ASSERT_TRUE(waitForTrace(
        "sim2", [](const RunTrace& t) { return t.objects.size() >= 5; }, 120s))
        << "the restarted run created no aircraft";

    // RealTraffic goes quiet: the aircraft in the air fly on a little and are taken away.
    platform::gf_stopProcess(*feed_, 5000);
    const double stoppedAt =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - feedStart).count() * speed;
    ASSERT_TRUE(waitForTrace(
        "sim2", [](const RunTrace& t) { return !lf_airborneLeft(t); }, 90s))
        << "aircraft kept flying without traffic";
    const double resumedAt = readTrace("sim2").lastSecond;
    const std::size_t before = readTrace("sim2").objects.size();

    // It comes back where the recording has got to: new aircraft again, in the same run.
    startFeed("feed2", 900.0, feedFrom(stoppedAt + 60.0));
    ASSERT_TRUE(waitForTrace(
        "sim2", [&](const RunTrace& t) { return lf_createdSince(t, resumedAt) >= 3; }, 90s))
        << "no aircraft after RealTraffic came back";
    EXPECT_GT(readTrace("sim2").objects.size(), before);

    EXPECT_EQ(closeProgram(), 0);
    ASSERT_TRUE(waitForAllRemoved("sim2"));
    EXPECT_EQ(tracesummary::gf_orphans(readTrace("sim2")), std::vector<std::string>{});
    EXPECT_EQ(tracesummary::gf_unsmoothMoves(readTrace("sim2")), std::vector<std::string>{});
    const std::string log = this->log();
    EXPECT_THAT(log, HasSubstr("Exiting: SIMCONNECT ERROR"));
    EXPECT_EQ(countOf(log, "Exiting: "), 2u) << "only the simulator's quit restarts the run";
    EXPECT_EQ(countOf(log, ") connected\n"), 2u) << "the simulator was connected twice";
    EXPECT_THAT(log, HasSubstr("Exiting: USER CLOSED SIM"));
}

}  // namespace
