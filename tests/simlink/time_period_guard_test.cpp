// The timer period held around the 1 ms loops is given back however the loop is left.
#include "simlink/time_period_guard.h"

#include "link_fixture.h"

#include <stdexcept>

namespace {

using namespace link_testing;

TEST(TimePeriodGuard, EndsItsPeriodWhenTheScopeEndsEvenThroughAnException) {
    timer::gf_resetPeriods();
    try {
        // The guard lives inside the try block, so the throw destroys it before the handler runs.
        TimePeriodGuard guard(1);
        EXPECT_TRUE(guard.active);
        EXPECT_EQ(timer::gf_periodsBegun(), 1);
        throw std::runtime_error("loop left");
    } catch (const std::runtime_error&) {}
    EXPECT_EQ(timer::gf_periodsBegun(), 0);
}

class ConnectionPeriodTest : public LinkTest {};

TEST_F(ConnectionPeriodTest, TheConnectionThreadGivesItsPeriodBackWhenStoppedOrEndedByAnError) {
    timer::gf_resetPeriods();
    makeSim();
    // Set from inside the running loop; it would stay 0 if the step never ran.
    int highest = 0;
    run({connected(), act([&] { highest = timer::gf_periodsBegun(); }), pass()});
    EXPECT_EQ(highest, 1);
    EXPECT_EQ(timer::gf_periodsBegun(), 0);

    simhost::Scenario scenario;
    // An empty ATC MODEL is a user error, raised while the reply is dispatched, and it ends the
    // thread.
    scenario.atcModel = "";
    makeSim(scenario);
    run({connected(), act([] { gf_requestUserTitleAndModel(); }), frames(1), pass(), pass()});
    // Shows that the error, not an ordinary stop, ended the run.
    EXPECT_FALSE(shownError().empty());
    EXPECT_EQ(timer::gf_periodsBegun(), 0);
}

}  // namespace
