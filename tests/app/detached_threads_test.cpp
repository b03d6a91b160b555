// The detached threads of a run are counted until their bodies are gone, so the process's end
// can wait for them, for a bounded time.
#include "app/detached_threads.h"

#include "support/gate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

using namespace std::chrono_literals;

TEST(DetachedThreads, TheWaitEndsWithTheLastBodyOrAtItsBound) {
    testing_support::Gate gate;
    gf_startDetachedThread([&gate] { gate.wait(); });
    EXPECT_EQ(gf_runningDetachedThreads(), 1);
    EXPECT_FALSE(gf_waitForDetachedThreads(50ms));

    gate.open();
    EXPECT_TRUE(gf_waitForDetachedThreads(10s));
    EXPECT_EQ(gf_runningDetachedThreads(), 0);
}

TEST(DetachedThreads, AThreadCountsUntilWhatItsBodyHoldsIsGone) {
    // The body's captures go before the count drops: nothing of it outlives the wait.
    auto held = std::make_shared<int>(1);
    const std::weak_ptr<int> watch = held;
    gf_startDetachedThread([held = std::move(held)] {});
    ASSERT_TRUE(gf_waitForDetachedThreads(10s));
    EXPECT_TRUE(watch.expired());
}

}  // namespace
