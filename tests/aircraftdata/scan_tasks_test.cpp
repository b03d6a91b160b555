// Scan tasks: their limit, their slots given back on every way out, and waiting for them.
#include "aircraftdata/scan_tasks.h"

#include "support/gate.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using testing_support::waitUntil;

// Starts tasks through gf_startScanTask under a limit, holds them at a gate where needed, and
// checks the running count, the results and the failures. Limit, count and thread starter are
// global, so the fixture resets them around each test. Tearing down opens the gate before waiting;
// the other way round a task held there would never end.
class ScanTasks : public ::testing::Test {
protected:
    void SetUp() override { gf_resetScanTasks(); }
    void TearDown() override {
        gate.open();
        gf_waitUntilNoScanTasks();
        gf_resetScanTasks();
    }
    testing_support::Gate gate;
};

// Zero is a possible answer when the number of hardware threads is unknown, and then two tasks are
// allowed.
TEST_F(ScanTasks, TheLimitIsTheHardwareThreadsOrTwo) {
    gf_setMaxScanTasks(12);
    EXPECT_EQ(MaxScanTasks.load(), 12);
    gf_setMaxScanTasks(0);
    EXPECT_EQ(MaxScanTasks.load(), 2);
}

TEST_F(ScanTasks, NoMoreThanTheLimitRunAtOnce) {
    gf_setMaxScanTasks(2);
    std::atomic<int> started{0};
    std::atomic<int> highest{0};
    std::vector<ScanTaskFuture<int>> futures;
    // Starting a task beyond the limit blocks, so a thread of its own does it and leaves the test
    // free to open the gate.
    std::thread starter([&] {
        for (int i = 0; i < 5; ++i)
            futures.push_back(gf_startScanTask([&, i] {
                ++started;
                int seen = RunningScanTasks.load();
                // Raises the maximum without a lock: a failed exchange reloads h, and the loop
                // ends once h is no longer below seen.
                for (int h = highest.load(); seen > h && !highest.compare_exchange_weak(h, seen);) {}
                gate.wait();
                return i;
            }));
    });
    ASSERT_TRUE(waitUntil([&] { return started.load() >= 2; }));
    gate.open();
    // The vector is filled by the other thread and may be read only after this join.
    starter.join();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(futures[i].get(), i);
    gf_waitUntilNoScanTasks();
    EXPECT_EQ(highest.load(), 2);
    EXPECT_EQ(started.load(), 5);
    EXPECT_EQ(RunningScanTasks.load(), 0);
}

TEST_F(ScanTasks, AThreadThatCannotStartGivesItsSlotBack) {
    gf_setMaxScanTasks(1);
    // Stands in for a system that has no threads left.
    gf_setScanThreadStarter([](std::function<void()>) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    EXPECT_THROW(gf_startScanTask([] { return 1; }), std::system_error);
    EXPECT_EQ(RunningScanTasks.load(), 0);
    gf_setScanThreadStarter(nullptr);
    EXPECT_EQ(gf_startScanTask([] { return 2; }).get(), 2);  // the one slot is free again
}

TEST_F(ScanTasks, ATaskThatThrowsPassesItOnAndGivesItsSlotBack) {
    // The failure arrives as its text, raised on the collecting thread.
    auto future = gf_startScanTask([]() -> int { throw std::out_of_range("bad file: word past the end"); });
    try {
        future.get();
        ADD_FAILURE() << "the task's failure was not passed on";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "bad file: word past the end");
    }
    gf_waitUntilNoScanTasks();
    EXPECT_EQ(RunningScanTasks.load(), 0);
}

TEST_F(ScanTasks, WaitingForNoTasksLastsUntilTheLastHasEnded) {
    std::atomic<bool> waited{false};
    std::atomic<bool> waitedWhileRunning{false};
    auto future = gf_startScanTask([&] {
        gate.wait();
        // Notes whether the waiter got through while this task was still running.
        waitedWhileRunning = waited.load();
        return 0;
    });
    std::thread waiter([&] {
        gf_waitUntilNoScanTasks();
        waited = true;
    });
    gate.open();
    waiter.join();
    EXPECT_TRUE(waited.load());
    EXPECT_FALSE(waitedWhileRunning.load());
    EXPECT_EQ(future.get(), 0);
}

}  // namespace
